// The designer's picture operations checked by the pixels of the files they write: pictures
// of symbols and stages, clips of the current stage by a rectangle or a shape, the text-style
// switch and the context menu.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZTestGeo.h"
#include "ZTestShell.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "editing/ZStagePictures.h"
#include "geo/MapStage/ZMapStage.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUndoStack>

// Stands for the user interface's clipper: records the urls its callback gets.
class ClipReceiver : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
    // Invokable, because the designer is given only the object and the name "clipComplete". The
    // urls are kept in order of arrival, so the size of the list is the number of calls.
    Q_INVOKABLE void clipComplete(const QVariant &url) { urls.append(url.toUrl()); }
};

namespace {

bool isColor(const QImage &image, int x, int y, const QColor &color)
{
    return ZTestCompare::nearOpaque(image.pixelColor(x, y), color, 2);
}

int alphaAt(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y).alpha();
}

QStringList filesIn(const QString &folder)
{
    // Sorted by name, so that a listing can be compared with a fixed list. Folders are left out,
    // so tests that care about them list them separately.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

// The fixture and the template library are started once, while init() and cleanup() give each test
// a page of its own, so a test may add symbols or even close the document. Pictures are written
// after the call that asks for them has returned. The tests therefore wait for a signal, a
// callback or the file itself and then look at its pixels. Where nothing may happen, they wait for
// a fixed time instead.
class TestZDesignerPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void pictureFileName_data();
    void pictureFileName();
    void symbolPictureAtItsOwnSize_data();
    void symbolPictureAtItsOwnSize();
    void symbolPictureNeedsSymbolSelection();
    void symbolsIntoFolderStayInside();
    void stagesIntoFolder();
    void currentStageIntoFile();
    void mapSymbolExportsItsMap();
    void clipByRectangle();
    void clipByRectangleToChosenFile();
    void clipWithoutDesignPageReportsNothingWritten();
    void overlappingClipsKeepTheirOwnRequests();
    void clipCallbackObjectDeletedMeanwhile();
    void openContextMenu();

private:
    // A fresh folder for the files of one test.
    QString newFolder();
    // An image symbol named name showing a picture of rect's size filled with color, at
    // rect's top left on top of the stage.
    ZSymbol *addPicture(const QString &name, const QRectF &rect, const QColor &color);

    ZPageViewFixture m_fixture;
    // Holds every folder made by newFolder() and is deleted with the test object.
    QTemporaryDir m_files;
    int m_folders = 0;
    bool m_collected = false;
};

void TestZDesignerPictures::initTestCase()
{
    // The templates are put into the core's folder before the fixture starts.
    ZTestTemplateLibrary library(m_fixture.core().templateFolder());
    QVERIFY(library.addTextStyleVisual());
    QVERIFY(library.addCreationTemplates());
    QVERIFY(m_fixture.start());
    QVERIFY(m_files.isValid());
    // The collected text styles are saved as the program saves them, then read by the library.
    m_collected = ZTestTemplateLibrary::addCollectedItems(m_fixture.core().resourceFolder());
    if (m_collected) {
        // The library is closed and opened again on the same folders, so that it reads the items
        // just added. The flag then tells whether that reading worked.
        resource().uninitialize();
        m_collected = resource().initialize(QUrl::fromLocalFile(m_fixture.core().templateFolder()),
                                            QUrl::fromLocalFile(m_fixture.core().resourceFolder()));
    }
}

void TestZDesignerPictures::cleanupTestCase()
{
    m_fixture.stop();
}

void TestZDesignerPictures::init()
{
    QVERIFY(m_fixture.setUpPage());
}

void TestZDesignerPictures::cleanup()
{
    m_fixture.tearDownPage();
}

QString TestZDesignerPictures::newFolder()
{
    // The counter is raised first, so the folders are f1, f2 and so on, and no two calls share
    // one.
    const QString folder = m_files.filePath(QStringLiteral("f%1").arg(++m_folders));
    QDir().mkpath(folder);
    return folder;
}

ZSymbol *TestZDesignerPictures::addPicture(const QString &name, const QRectF &rect,
                                           const QColor &color)
{
    // The source picture gets a folder of its own, so it never turns up in the listing of a folder
    // that a test exports to. The size is cut to whole pixels.
    const QString file = ZTestTemplateLibrary::writePicture(
        newFolder(), QStringLiteral("source.png"), int(rect.width()), int(rect.height()), color);
    const QVariantMap args { { "url", QUrl::fromLocalFile(file) }, { "size", rect.size() } };
    auto *visual = qobject_cast<ZSymbolVisual *>(
        resource().createVisualByGuid(ZTestTemplateLibrary::imageVisualGuid(), args));
    // Callers have to check for null before they use the symbol.
    if (!visual)
        return nullptr;
    ZStage *stage = m_fixture.stage();
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    symbol->setPosition(rect.topLeft());
    // Puts the symbol above what is already on the stage, since some tests place it over the
    // fixture's symbols.
    symbol->setZ(stage->topLayerZ());
    stage->appendSymbol(symbol);
    symbol->setName(name);
    return symbol;
}

void TestZDesignerPictures::pictureFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("plain") << "Red"
                           << "Red.png";
    // The leading dot and the slash each become an underscore, while the second dot stays. The
    // name can then no longer lead to the parent folder.
    QTest::newRow("parent folder") << "../x"
                                   << "_._x.png";
    QTest::newRow("separators") << "a/b\\c"
                                << "a_b_c.png";
    QTest::newRow("absolute") << "/etc/passwd"
                              << "_etc_passwd.png";
    // A leading dot would make the file hidden on Unix systems.
    QTest::newRow("hidden") << ".hidden"
                            << "_hidden.png";
    // Only the first dot is replaced. The second one stays and is followed by ".png".
    QTest::newRow("dots") << ".."
                          << "_..png";
    // The length is given because the text contains a null character, at which it would otherwise
    // end.
    QTest::newRow("nul") << QString::fromUtf16(u"a\u0000b", 3) << "a_b.png";
    // Both characters are allowed in file names on Unix systems. They have a meaning only in a
    // url, so such a path must be turned into a url with QUrl::fromLocalFile.
    QTest::newRow("url characters kept") << "a#b?c"
                                         << "a#b?c.png";
    // With no name to use, the number passed along names the file. The test below passes 7.
    QTest::newRow("empty") << ""
                           << "7.png";
}

void TestZDesignerPictures::pictureFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QCOMPARE(ZStagePictures::pictureFileName(name, 7), file);
}

void TestZDesignerPictures::symbolPictureAtItsOwnSize_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png") << "blue.png" << QByteArray("png");
    // The suffix "jpg" decides the format, which Qt's reader reports as "jpeg".
    QTest::newRow("jpeg") << "blue.jpg" << QByteArray("jpeg");
}

void TestZDesignerPictures::symbolPictureAtItsOwnSize()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, format);
    const QString path = QDir(newFolder()).filePath(fileName);
    // Placed over the fixture's blue symbol but in a darker blue, so the colour check can tell the
    // two apart.
    ZSymbol *photo =
        addPicture(QStringLiteral("Photo"), QRectF(500, 320, 120, 80), QColor(0, 0, 200));
    QVERIFY(photo);
    designer().select(photo, true);
    // The spy is set up before the call, so that no signal can be missed.
    QSignalSpy complete(&designer(), &ZDesigner::saveAsPictureComplete);

    // The first flag chooses stages instead of symbols, and the second says that the url is a
    // folder to fill instead of one file.
    designer().saveAsPicture(QUrl::fromLocalFile(path), false, false);
    QVERIFY(complete.wait(10000));
    // The file exists when the signal comes.
    QImageReader reader(path);
    // The format is taken from the written file, so a png under a jpg name would be noticed.
    QCOMPARE(reader.format(), format);
    const QImage image = reader.read();
    QCOMPARE(image.size(), QSize(120, 80));
    QVERIFY(isColor(image, 60, 40, QColor(0, 0, 200)));
    // A second signal, which must not come, would follow within this time.
    QTest::qWait(200);
    QCOMPARE(complete.count(), 1);
}

void TestZDesignerPictures::symbolPictureNeedsSymbolSelection()
{
    const QString folder = newFolder();
    const QUrl url = QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("none.png")));
    QSignalSpy complete(&designer(), &ZDesigner::saveAsPictureComplete);
    // The first call comes before this test selects anything, the second with a stage selected.
    // Neither gives a symbol to draw, so both must end without a file and without a signal.
    designer().saveAsPicture(url, false, false);
    designer().select(QList<ZStage *> { m_fixture.stage() }, true);
    QCOMPARE(designer().selectionType(), QStringLiteral("Stage"));
    designer().saveAsPicture(url, false, false);
    // A picture, which must not come, would be written within this time.
    QTest::qWait(500);
    QCOMPARE(complete.count(), 0);
    QVERIFY(filesIn(folder).isEmpty());
}

void TestZDesignerPictures::symbolsIntoFolderStayInside()
{
    const QString parent = newFolder();
    // The target lies one level down, so that a file written by way of "../" would land in the
    // parent, which is listed below.
    const QString folder = QDir(parent).filePath(QStringLiteral("pictures"));
    QVERIFY(QDir().mkpath(folder));
    // Names come from documents: they name files inside the folder, nothing else.
    QList<ZSymbol *> pictures {
        addPicture(QStringLiteral("../escaped"), QRectF(20, 20, 60, 40), QColor(200, 0, 0)),
        addPicture(QStringLiteral("sub/dir"), QRectF(20, 80, 40, 30), QColor(0, 200, 0)),
        addPicture(QStringLiteral("Plain"), QRectF(20, 120, 30, 30), QColor(0, 0, 200)),
    };
    QVERIFY(!pictures.contains(nullptr));
    // The symbol itself keeps its unusual name. Only the file name derived from it is changed.
    QCOMPARE(pictures.at(0)->name(), QStringLiteral("../escaped"));
    designer().select(pictures, true);
    QSignalSpy complete(&designer(), &ZDesigner::saveAsPictureComplete);

    designer().saveAsPicture(QUrl::fromLocalFile(folder), false, true);
    // In the order of the listing, which goes by character code: capitals, then the underscore,
    // then small letters.
    const QStringList expected { "Plain.png", "_._escaped.png", "sub_dir.png" };
    QTRY_COMPARE_WITH_TIMEOUT(filesIn(folder), expected, 10000);
    QCOMPARE(filesIn(parent), QStringList());
    // A name with a slash must not create a folder next to the target either.
    QCOMPARE(QDir(parent).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList { "pictures" });
    const QImage escaped(QDir(folder).filePath(QStringLiteral("_._escaped.png")));
    QCOMPARE(escaped.size(), QSize(60, 40));
    QVERIFY(isColor(escaped, 30, 20, QColor(200, 0, 0)));
    QCOMPARE(QImage(QDir(folder).filePath(QStringLiteral("sub_dir.png"))).size(), QSize(40, 30));
    // Unlike the export of one symbol to one file, filling a folder sends no signal here, which is
    // why the test waits for the files.
    QCOMPARE(complete.count(), 0);
}

void TestZDesignerPictures::stagesIntoFolder()
{
    // Three further stages, each with a rectangle of its own colour; the page view shows the
    // main stage, zoomed and moved, and none of them.
    const QStringList names { "One", "Two", "Three" };
    const QList<QColor> colors { QColor(230, 200, 0), QColor(200, 0, 200), QColor(0, 170, 170) };
    QList<ZStage *> stages;
    for (int i = 0; i < names.size(); ++i) {
        auto *stage = new ZStage();
        stage->setSize(QSizeF(160, 90));
        document().appendStage(stage);
        stage->setName(names.at(i));
        // The rectangle covers 20 to 80 across and 15 to 75 down. (50, 45) is its centre, and
        // (120, 45) lies on empty stage.
        QVERIFY(m_fixture.addRectangle(QRectF(20, 15, 60, 60), QBrush(colors.at(i)),
                                       QPen(Qt::NoPen), QString(), stage));
        stages.append(stage);
    }
    ZStage *main = document().mainStage();
    QCOMPARE(explorer()->page(), static_cast<ZPage *>(main));
    // A zoom and an offset other than the defaults, so that an export that reset the view would be
    // noticed at the end.
    m_fixture.showPage(0.8, QPointF(40, 30));
    const QImage windowBefore = m_fixture.grabWindow();
    // A picture of a further stage shows its own rectangle and nothing of the others.
    const auto showsStage = [&](const QString &folder, int i) {
        const QImage picture(QDir(folder).filePath(names.at(i) + QStringLiteral(".png")));
        // The size must be the stage's own 160 x 90, untouched by the zoom of 0.8. Where the stage
        // is empty, the picture stays transparent.
        return picture.size() == QSize(160, 90) && isColor(picture, 50, 45, colors.at(i)) &&
            alphaAt(picture, 120, 45) == 0;
    };

    // Without a stage selection: every listed stage, never the main stage.
    const QString all = newFolder();
    designer().saveAsPicture(QUrl::fromLocalFile(all), true, true);
    // The names are in alphabetical order, not in the order of the stages. The main stage would
    // show up as a fourth file.
    QTRY_COMPARE_WITH_TIMEOUT(filesIn(all), QStringList({ "One.png", "Three.png", "Two.png" }),
                              10000);
    // A file can be listed before it is complete, so its content is polled as well.
    for (int i = 0; i < names.size(); ++i)
        QTRY_VERIFY_WITH_TIMEOUT(showsStage(all, i), 10000);

    // Two stages selected: their two pictures.
    const QString chosen = newFolder();
    // The middle stage is left out, so the result cannot come from simply taking the first two.
    designer().select(QList<ZStage *> { stages.at(0), stages.at(2) }, true);
    designer().saveAsPicture(QUrl::fromLocalFile(chosen), true, true);
    QTRY_COMPARE_WITH_TIMEOUT(filesIn(chosen), QStringList({ "One.png", "Three.png" }), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(showsStage(chosen, 0), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(showsStage(chosen, 2), 10000);
    // A third picture, which must not come, would be written within this time.
    QTest::qWait(200);
    QCOMPARE(filesIn(chosen).size(), 2);

    // The page view shows the same stage at the same zoom and offset, pixel for pixel.
    QCOMPARE(explorer()->page(), static_cast<ZPage *>(main));
    QCOMPARE(explorer()->pageZoomRatio(), 0.8);
    QCOMPARE(explorer()->pageOffset(), QPointF(40, 30));
    // No further stage may still hang under a parent item after it has been drawn for its picture.
    for (ZStage *stage : qAsConst(stages))
        QCOMPARE(stage->parentItem(), static_cast<QQuickItem *>(nullptr));
    QCOMPARE(m_fixture.grabWindow(), windowBefore);
}

void TestZDesignerPictures::currentStageIntoFile()
{
    const QString path = QDir(newFolder()).filePath(QStringLiteral("stage.png"));
    designer().saveAsPicture(QUrl::fromLocalFile(path), true, false);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 10000);
    // Existing is not enough: a file that is still being written does not load, and its size then
    // differs from 800 x 600. Polling goes on until it is readable.
    QTRY_COMPARE_WITH_TIMEOUT(QImage(path).size(), QSize(800, 600), 10000);
    QVERIFY(isColor(QImage(path), 560, 340, QColor(0, 0, 255)));
}

void TestZDesignerPictures::mapSymbolExportsItsMap()
{
    auto *map = new ZMapStage();
    map->setSize(QSizeF(300, 200));
    // A GeoTIFF needs the sheet's system and an extent with area.
    map->setSpatialReference(ZTestGeo::epsgWkt(4326));
    // The height is negative because latitude falls from the top: the extent runs from -30 to 30
    // degrees east and from 20 down to -20 north. Its 60 : 40 matches the 300 x 200 sheet.
    map->setSpatialPosition(QRectF(-30, 20, 60, -40));
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(map, true);
    symbol->setPosition(QPointF(20, 20));
    symbol->setZ(m_fixture.stage()->topLayerZ());
    m_fixture.stage()->appendSymbol(symbol);
    designer().select(symbol, true);
    QSignalSpy complete(&designer(), &ZDesigner::saveAsPictureComplete);

    const QString path = QDir(newFolder()).filePath(QStringLiteral("map.tif"));
    designer().saveAsPicture(QUrl::fromLocalFile(path), false, false);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 10000);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(4);
    // A TIFF file starts with "II*" and a zero byte in little-endian order, or with "MM", a zero
    // byte and "*" in big-endian order. The length of 4 is given because of the zero byte.
    QVERIFY2(header == QByteArray("II*\0", 4) || header == QByteArray("MM\0*", 4),
             header.toHex().constData());
    // The map's own export does not send the signal, so the test waits for the file.
    QCOMPARE(complete.count(), 0);
}

void TestZDesignerPictures::clipByRectangle()
{
    ClipReceiver receiver;
    const QRect rc(150, 120, 200, 100);
    // An empty url asks for a file in the temp folder. Its name is learnt only through the
    // callback.
    QVERIFY(designer().clipStageByRect(rc, QUrl(), &receiver, QStringLiteral("clipComplete")));
    QTRY_COMPARE_WITH_TIMEOUT(receiver.urls.size(), 1, 10000);

    // A new temporary picture named by the local time, with milliseconds.
    const QUrl url = receiver.urls.first();
    QVERIFY(url.isLocalFile());
    const QFileInfo info(url.toLocalFile());
    // Canonical paths are compared because the temp folder may be reached through a symbolic link.
    QCOMPARE(QDir(info.absolutePath()).canonicalPath(), QDir(zekra().tempPath()).canonicalPath());
    // Four digits, five groups of two and one group of three, then an optional number before
    // ".png".
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}(_\\d\\d){5}_\\d{3}(_\\d+)?\\.png$"))
                 .match(info.fileName())
                 .hasMatch(),
             qPrintable(info.fileName()));
    const QImage image(info.filePath());
    QCOMPARE(image.size(), rc.size());
    // Stage (160, 130) is red, (300, 210) green (over red), (340, 140) outside both symbols.
    QVERIFY(isColor(image, 10, 10, QColor(255, 0, 0)));
    // Picture points are stage points less the clip's corner (150, 120), so stage (300, 210) is
    // found at (150, 90).
    QVERIFY(isColor(image, 150, 90, QColor(0, 160, 0)));
    QVERIFY(!isColor(image, 190, 20, QColor(255, 0, 0)));
    QCOMPARE(alphaAt(image, 0, 0), 255);
    // (199, 99) is the last pixel of the 200 x 100 picture and lies at stage (349, 219), outside
    // the red symbol. The clip is opaque there too.
    QCOMPARE(alphaAt(image, 199, 99), 255);
}

void TestZDesignerPictures::clipByRectangleToChosenFile()
{
    ClipReceiver receiver;
    const QUrl url = QUrl::fromLocalFile(QDir(newFolder()).filePath(QStringLiteral("clip.png")));
    QVERIFY(designer().clipStageByRect(QRect(100, 100, 50, 40), url, &receiver,
                                       QStringLiteral("clipComplete")));
    QTRY_COMPARE_WITH_TIMEOUT(receiver.urls, QList<QUrl> { url }, 10000);
    const QImage image(url.toLocalFile());
    QCOMPARE(image.size(), QSize(50, 40));
    QVERIFY(isColor(image, 25, 20, QColor(255, 0, 0)));

    // A file that cannot be written is reported with an empty url.
    const QString blocker = QDir(newFolder()).filePath(QStringLiteral("file"));
    QFile block(blocker);
    QVERIFY(block.open(QIODevice::WriteOnly));
    block.close();
    receiver.urls.clear();
    const QUrl unwritable = QUrl::fromLocalFile(blocker + QStringLiteral("/clip.png"));
    // Has to be set before the call. The test would also fail if the warning did not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be written")));
    // The call still returns true. The failure is known only later and comes through the callback.
    QVERIFY(designer().clipStageByRect(QRect(100, 100, 50, 40), unwritable, &receiver,
                                       QStringLiteral("clipComplete")));
    QTRY_COMPARE_WITH_TIMEOUT(receiver.urls.size(), 1, 10000);
    QVERIFY(receiver.urls.first().isEmpty());
}

void TestZDesignerPictures::clipWithoutDesignPageReportsNothingWritten()
{
    // Closing the document leaves no design page. The next test gets a new one from init().
    document().close();
    QVERIFY(!designer().designPage());
    ClipReceiver receiver;
    QVERIFY(designer().clipStageByRect(QRect(0, 0, 10, 10), QUrl(), &receiver,
                                       QStringLiteral("clipComplete")));
    QTRY_COMPARE_WITH_TIMEOUT(receiver.urls.size(), 1, 5000);
    QVERIFY(receiver.urls.first().isEmpty());
    // Without a callback nothing is asked of anyone.
    QVERIFY(designer().clipStageByRect(QRect(0, 0, 10, 10), QUrl()));
}

void TestZDesignerPictures::overlappingClipsKeepTheirOwnRequests()
{
    ClipReceiver first;
    ClipReceiver second;
    const QString folder = newFolder();
    const QUrl redUrl = QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("red.png")));
    QVERIFY(designer().clipStageByRect(QRect(110, 110, 30, 20), redUrl, &first,
                                       QStringLiteral("clipComplete")));
    // Started before the first clip has been waited for. The rectangles differ in size and colour,
    // and only one has a chosen file, so a mix-up of url, receiver or area would show.
    QVERIFY(designer().clipStageByRect(QRect(510, 310, 60, 50), QUrl(), &second,
                                       QStringLiteral("clipComplete")));
    // Each receiver must be called once, and the order of the two calls does not matter.
    QTRY_VERIFY_WITH_TIMEOUT(first.urls.size() == 1 && second.urls.size() == 1, 10000);
    QCOMPARE(first.urls.first(), redUrl);
    QVERIFY(second.urls.first() != redUrl);
    const QImage red(redUrl.toLocalFile());
    const QImage blue(second.urls.first().toLocalFile());
    QCOMPARE(red.size(), QSize(30, 20));
    QVERIFY(isColor(red, 15, 10, QColor(255, 0, 0)));
    QCOMPARE(blue.size(), QSize(60, 50));
    QVERIFY(isColor(blue, 30, 25, QColor(0, 0, 255)));
}

void TestZDesignerPictures::clipCallbackObjectDeletedMeanwhile()
{
    // Created with new, so that it can be deleted before its callback is due.
    auto *receiver = new ClipReceiver();
    ClipReceiver witness;
    const QString path = QDir(newFolder()).filePath(QStringLiteral("deleted.png"));
    QVERIFY(designer().clipStageByRect(QRect(100, 100, 20, 20), QUrl::fromLocalFile(path), receiver,
                                       QStringLiteral("clipComplete")));
    // A second clip whose receiver stays alive. Its callback shows that requests are still served
    // after the first receiver is gone.
    QVERIFY(designer().clipStageByRect(QRect(100, 100, 20, 20), QUrl(), &witness,
                                       QStringLiteral("clipComplete")));
    delete receiver;
    QTRY_COMPARE_WITH_TIMEOUT(witness.urls.size(), 1, 10000);
    // The deleted receiver's clip finishes too: its picture is written just before the call
    // it no longer gets.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 10000);
}

void TestZDesignerPictures::openContextMenu()
{
    // Without a shell nothing happens.
    designer().openContextMenu();
    ZTestShell shell;
    designer().openContextMenu();
    // The count is 1 because the shell did not exist yet at the first call.
    QCOMPARE(shell.menus, 1);
}

ZEKRA_TEST_MAIN(TestZDesignerPictures)
#include "tst_zdesignerpictures.moc"
