// Picture copies by their pixels, and the clipboard between two running instances: this
// program, started again as a second process on the same display, pastes what the first one
// copied.
#include "ZPageViewFixture.h"
#include "ZTestTemplateLibrary.h"

#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZClipboard.h"
#include "editing/ZDesigner.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <cstring>

using Lib = ZTestTemplateLibrary;

namespace {

// Only whether this variable is set counts, not its value. runPeerProcess() puts it into the
// child's environment alone, so this process stays the test while the child takes the peer branch
// in main().
const char kPeerVariable[] = "ZEKRA_CLIPBOARD_PEER";
// Starts the one report line, so the parent can tell it from other text on the peer's standard
// output.
const char kPeerMarker[] = "PEER:";

QClipboard *board()
{
    return QGuiApplication::clipboard();
}

bool startFixture(ZPageViewFixture &fixture)
{
    Lib library(fixture.core().templateFolder());
    // The chain stops at the first step that fails, and the templates are added before the fixture
    // starts. Test and peer both come through here, so both begin with the same page content.
    return library.addCreationTemplates() && library.addTextStyleVisual() && fixture.start() &&
        fixture.setUpPage();
}

// The picture copies in the core's temp folder, by name.
QStringList pictureCopies()
{
    QStringList files;
    // The wildcards fit names built from groups of 4, 2, 2, 2, 2, 2 and 3 characters joined by
    // underscores. The star also admits a suffix after the last group.
    QDirIterator it(zekra().tempPath(), QStringList { "????_??_??_??_??_??_???*.png" }, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    // The directory iterator promises no order, so sorting makes two listings comparable.
    files.sort();
    return files;
}

QJsonObject colourAt(const QImage &image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return QJsonObject {
        { "r", c.red() }, { "g", c.green() }, { "b", c.blue() }, { "a", c.alpha() }
    };
}

QColor colourOf(const QJsonValue &value)
{
    return QColor(value["r"].toInt(), value["g"].toInt(), value["b"].toInt(), value["a"].toInt());
}

// The second instance: pastes whatever the clipboard holds onto a fresh page and reports the
// formats it saw and what was added, as one line on standard output.
int runPeer()
{
    ZPageViewFixture fixture;
    // Leaves without printing a report. The parent then gets an empty object, in which "pasted"
    // reads as false, and its test fails.
    if (!startFixture(fixture))
        return 2;
    QJsonObject report;
    const QMimeData *data = board()->mimeData(QClipboard::Clipboard);
    report.insert("formats", QJsonArray::fromStringList(data ? data->formats() : QStringList()));
    // Taken before the paste, so that the symbols the fixture itself puts on the page can be left
    // out of the report.
    const QList<ZSymbol *> before = fixture.stage()->symbolChildren();
    report.insert("pasted", clipboard().paste());
    QJsonArray symbols;
    for (ZSymbol *symbol : fixture.stage()->symbolChildren()) {
        if (before.contains(symbol))
            continue;
        QJsonObject entry { { "name", symbol->name() },
                            { "x", symbol->x() },
                            { "y", symbol->y() },
                            { "visual",
                              symbol->visual() ? symbol->visual()->guidTemplate() : QString() } };
        // The picture is loaded from the file the pasted visual refers to, so the reported size
        // and colours also show that this process can read that file. If loading fails, width and
        // height are 0 and the colours are left out.
        if (symbol->isImageVisual()) {
            const QImage image(
                symbol->visual()->attribute()->property("file").toUrl().toLocalFile());
            entry.insert("width", image.width());
            entry.insert("height", image.height());
            if (!image.isNull()) {
                entry.insert("corner", colourAt(image, 2, 2));
                entry.insert("red", colourAt(image, 150, 150));
            }
        }
        symbols.append(entry);
    }
    report.insert("symbols", symbols);
    // Compact JSON contains no line breaks, so the whole report stays on one line. The parent
    // depends on this because it splits the output at line ends.
    printf("%s%s\n", kPeerMarker, QJsonDocument(report).toJson(QJsonDocument::Compact).constData());
    // Standard output is a pipe here and therefore buffered. Flushing before the teardown hands
    // over the report even if the teardown goes wrong.
    fflush(stdout);
    fixture.tearDownPage();
    fixture.stop();
    return 0;
}

} // namespace

// One page, set up in initTestCase(), serves all the tests, so a test that adds symbols has to
// take them away again. The first two tests check picture copies within this process. The last two
// fill the clipboard and then call runPeerProcess(), which returns what a second process saw and
// pasted as a JSON object.
class TestZClipboardPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(startFixture(m_fixture));
        // Transparent where no symbol is.
        m_fixture.stage()->setBackground(nullptr, true);
    }
    void cleanupTestCase()
    {
        m_fixture.tearDownPage();
        m_fixture.stop();
    }

    // A stage wider than tall: its width is the picture's; where it is transparent the
    // picture is white, in the file and on the clipboard.
    void stagePictureIsOpaque()
    {
        // Without clearing, the wait for an image below could be met at once by a picture from
        // earlier.
        board()->clear(QClipboard::Clipboard);
        const QStringList before = pictureCopies();
        // With nothing selected, the copy covers the whole stage, which the size check below
        // relies on.
        designer().unselectAll();
        QVERIFY(clipboard().copyRaster());
        // The copy finishes after copyRaster() has returned, so the test polls with the event loop
        // running.
        QTRY_VERIFY_WITH_TIMEOUT(board()->mimeData()->hasImage(), 20000);

        const QImage onClipboard = qvariant_cast<QImage>(board()->mimeData()->imageData());
        QStringList files = pictureCopies();
        // Removing the files that were there before leaves the ones this copy wrote, of which
        // there must be exactly one.
        for (const QString &file : before)
            files.removeAll(file);
        QCOMPARE(files.size(), 1);
        const QImage inFile(files.first());
        for (const QImage &image : { onClipboard, inFile }) {
            QCOMPARE(image.size(),
                     QSize(ZPageViewFixture::kStageWidth, ZPageViewFixture::kStageHeight));
            // (20, 20) and (700, 550) lie outside both symbols, (150, 130) in the red one and
            // (560, 340) in the blue one.
            QCOMPARE(image.pixelColor(20, 20), QColor(Qt::white));
            QCOMPARE(image.pixelColor(700, 550), QColor(Qt::white));
            QCOMPARE(image.pixelColor(150, 130), QColor(255, 0, 0));
            QCOMPARE(image.pixelColor(560, 340), QColor(0, 0, 255));
        }
    }

    // Two copies started back to back each finish on their own file; the clipboard holds the
    // one that finished last.
    void overlappingCopiesKeepTheirFiles()
    {
        QTemporaryDir folder;
        const QList<QPair<QColor, QSize>> pictures { { QColor(0, 160, 0), QSize(150, 100) },
                                                     { QColor(0, 0, 255), QSize(120, 80) } };
        QList<ZSymbol *> symbols;
        for (const auto &picture : pictures) {
            // Coloured inside a transparent border of 10 pixels.
            QImage image(picture.second, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            // The painter is a temporary and ends with this statement, so the image is free to be
            // saved afterwards. For the 150 x 100 picture the filled part is 130 x 80, starting at
            // (10, 10).
            QPainter(&image).fillRect(
                QRect(QPoint(0, 0), picture.second).adjusted(10, 10, -10, -10), picture.first);
            // The colour's name starts with '#', which mid(1) drops: QColor(0, 160, 0) gives
            // "00a000.png".
            const QString file = folder.filePath(picture.first.name().mid(1) + ".png");
            QVERIFY(image.save(file));
            auto *visual = qobject_cast<ZSymbolVisual *>(
                resource().createVisualByGuid(Lib::imageVisualGuid(),
                                              QVariantMap { { "url", QUrl::fromLocalFile(file) },
                                                            { "size", QSizeF(picture.second) } }));
            QVERIFY(visual);
            ZSymbol *symbol = ZSymbol::createSymbol();
            symbol->setVisual(visual, true);
            // The first symbol gets y = 20 and the second y = 170. The first is 100 high and ends
            // at 120, so the two do not overlap.
            symbol->setPosition(QPointF(600, 20 + 150 * symbols.size()));
            m_fixture.stage()->appendSymbol(symbol);
            symbols.append(symbol);
        }
        QVERIFY(m_fixture.renderFrame());

        const QStringList before = pictureCopies();
        board()->clear(QClipboard::Clipboard);
        clipboard().copySymbolToImage(symbols.at(0));
        clipboard().copySymbolToImage(symbols.at(1));
        QStringList files;
        // The comma expression lists the folder anew at each poll. Two more files are not enough
        // to go on, because a file can be listed while it is still being written, so every one
        // must also load as an image.
        QTRY_VERIFY_WITH_TIMEOUT(
            (files = pictureCopies(),
             files.size() == before.size() + 2 && board()->mimeData()->hasImage() &&
                 std::all_of(files.cbegin(), files.cend(),
                             [](const QString &f) { return !QImage(f).isNull(); })),
            20000);
        for (const QString &file : before)
            files.removeAll(file);
        QCOMPARE(files.size(), 2);
        // Each file shows its own symbol at its own size.
        QList<QColor> found;
        for (const QString &file : files) {
            const QImage image(file);
            // The file names do not tell which symbol a file belongs to, but the centre pixel
            // does, as it lies in the coloured part of either picture.
            const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
            found.append(centre);
            const auto match = std::find_if(pictures.cbegin(), pictures.cend(),
                                            [&](const auto &p) { return p.first == centre; });
            QVERIFY2(match != pictures.cend(), qPrintable(file));
            QCOMPARE(image.size(), match->second);
            // Each completion made its own file opaque.
            QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
        }
        // Rules out that both files show the same symbol, which the checks in the loop alone would
        // let through.
        QVERIFY(found.at(0) != found.at(1));
        const QImage onClipboard = qvariant_cast<QImage>(board()->mimeData()->imageData());
        // Either colour is accepted, because the order in which the two copies finish is not
        // fixed.
        QVERIFY(found.contains(
            onClipboard.pixelColor(onClipboard.width() / 2, onClipboard.height() / 2)));
        // The page is shared with the tests that follow, which expect it without these two
        // symbols.
        m_fixture.stage()->removeSymbols(symbols, true);
    }

    // Symbols copied here paste in a second instance, at the copied positions (it did not copy
    // them itself), from the program's own format.
    void symbolsPasteInAnotherInstance()
    {
        designer().select(QList<ZSymbol *> { m_fixture.symbol("Red"), m_fixture.symbol("Blue") },
                          true);
        QVERIFY(clipboard().copy());
        const QJsonObject report = runPeerProcess();
        QVERIFY(report.value("formats").toArray().contains(QStringLiteral("zekra/symbol")));
        QVERIFY(report.value("pasted").toBool());
        const QJsonArray symbols = report.value("symbols").toArray();
        // The peer lists the new symbols in the order of its stage's children. Red must come first
        // with (100, 100), then Blue with (500, 300).
        QCOMPARE(symbols.size(), 2);
        QCOMPARE(symbols.at(0)["x"].toDouble(), 100.0);
        QCOMPARE(symbols.at(0)["y"].toDouble(), 100.0);
        QCOMPARE(symbols.at(1)["x"].toDouble(), 500.0);
        QCOMPARE(symbols.at(1)["y"].toDouble(), 300.0);
    }

    // A picture copy made here pastes in a second instance as an image symbol.
    void pictureCopyPastesInAnotherInstance()
    {
        // The symbols copied by an earlier test could otherwise still be on the clipboard, and the
        // peer would paste those.
        board()->clear(QClipboard::Clipboard);
        designer().unselectAll();
        QVERIFY(clipboard().copyRaster());
        // The peer must not start before the picture is on the clipboard, or it would find nothing
        // to paste.
        QTRY_VERIFY_WITH_TIMEOUT(board()->mimeData()->hasImage(), 20000);
        const QJsonObject report = runPeerProcess();
        QVERIFY(report.value("pasted").toBool());
        const QJsonArray symbols = report.value("symbols").toArray();
        QCOMPARE(symbols.size(), 1);
        const QJsonValue image = symbols.at(0);
        QCOMPARE(image["visual"].toString(), Lib::imageVisualGuid());
        QCOMPARE(image["width"].toInt(), ZPageViewFixture::kStageWidth);
        QCOMPARE(image["height"].toInt(), ZPageViewFixture::kStageHeight);
        // The corner was transparent on the stage, so white here shows that the filled picture is
        // the one that reached the peer.
        QCOMPARE(colourOf(image["corner"]), QColor(Qt::white));
        QCOMPARE(colourOf(image["red"]), QColor(255, 0, 0));
    }

private:
    // Runs this program as the second instance while this one keeps serving the clipboard.
    QJsonObject runPeerProcess()
    {
        QProcess peer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kPeerVariable), QStringLiteral("1"));
        peer.setProcessEnvironment(environment);
        // Keeps the peer's warnings out of the stream that is searched for the report.
        peer.setProcessChannelMode(QProcess::SeparateChannels);
        // No arguments are passed on, so options given to this test run do not reach the peer.
        peer.start(QCoreApplication::applicationFilePath(), QStringList());
        if (!peer.waitForStarted(10000))
            return QJsonObject();
        // The event loop runs meanwhile, so this instance answers the peer's requests.
        if (!QTest::qWaitFor([&peer] { return peer.state() == QProcess::NotRunning; }, 120000)) {
            // After two minutes the peer is ended and waited for, so that no running process is
            // left behind. Output it wrote before that is still searched below.
            peer.kill();
            peer.waitForFinished();
        }
        const QList<QByteArray> lines = peer.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            // The 5 characters of the marker are cut off before parsing. Text that is not valid
            // JSON gives an empty object.
            if (line.startsWith(kPeerMarker))
                return QJsonDocument::fromJson(line.mid(int(strlen(kPeerMarker)))).object();
        }
        // Shows the end of the peer's error output, at most 4000 bytes, since the empty object
        // returned here says nothing about the cause.
        qWarning().noquote() << peer.readAllStandardError().right(4000);
        return QJsonObject();
    }

    ZPageViewFixture m_fixture;
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrow"));
    // Moves the standard locations to test folders, away from the user's own data. It applies to
    // both processes because it comes before the branch below.
    QStandardPaths::setTestModeEnabled(true);
    // Must come before the tests are run. Otherwise the child would run the tests too and start
    // further children.
    if (qEnvironmentVariableIsSet(kPeerVariable))
        return runPeer();
    TestZClipboardPictures tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_zclipboardpictures.moc"
