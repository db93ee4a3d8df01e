// The "军标" symbol package of the shipped resource library and its generator: the generator
// writes the same files at every run, and what it writes is what the sources hold; each symbol
// of the package, added as the resource library dock adds it, lies in the middle of the view
// drawn with its mark's outline, as one undo step; and a user's library filled before the
// package shipped holds it after the next start, the user's other packages untouched.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZTestFiles.h"
#include "ZTestPictures.h"
#include "ZekraTestMain.h"

#include "MilitaryMark/ZMilitaryGeometry.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZHistory.h"
#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "visuals/ZStyleShape.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPainterPath>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QUndoStack>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using ZTestCompare::near;
using ZTestCompare::nearRgb;
using ZTestPictures::colourNear;

// How far a pixel of the mark's ink may lie from the ink's colour on each channel, antialiased.
constexpr int kInkTolerance = 60;

const QString kPackageGuid = QStringLiteral("7FC96B6C-B61A-4F9D-B40A-F8F05B802607");

// The mark templates, each with one symbol in the package.
const char *const kMarkTemplates[][2] = {
    { "曲线进攻箭头", "25D3E1C6-3889-4614-BB59-963B10AF35E7" },
    { "等宽进攻箭头", "BF527CB3-245D-4CC2-9248-925160F5108F" },
    { "尖尾进攻箭头", "C5A1CCE5-9AD3-4BCF-BE25-FFD20D854023" },
    { "燕尾进攻箭头", "EDE549AD-EEFE-4F93-B99E-D9199D917280" },
    { "双脚进攻箭头", "A0674095-DB38-4762-847D-6D989E3A7E67" },
    { "燕尾双脚进攻箭头", "39D8347E-0D6F-4A1C-9C67-8577E9A5C4DF" },
    { "钳形箭头", "9D2512EC-4498-4C64-AC5D-C5140FAAC120" },
    { "多头进攻箭头", "AE2C89D1-9859-4222-A18B-6B02250F34B6" },
    { "闭合多头进攻箭头", "B595E93C-6F84-4B0C-98E1-EB6F78DE7D9D" },
    { "集结地域", "F6EF4FC3-3634-4BFD-9B1F-0A60C6B7F29A" },
};

// The shipped library in the source tree.
QString sourceLibrary()
{
    const QByteArray tests = qgetenv("ZEKRA_TEST_SOURCE_DIR");
    return QDir(QFile::decodeName(tests) + QStringLiteral("/../library")).absolutePath();
}

// Every file under folder by relative path, with a digest of its bytes.
QMap<QString, QByteArray> filesOf(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path),
                     QCryptographicHash::hash(ZTestFiles::readBytes(path), QCryptographicHash::Sha1)
                         .toHex());
    }
    return files;
}

// Whether two pictures show the same: the same size, and at most one pixel in a hundred apart
// by more than a little. Anti-aliased edges come out a few pixels apart on other processors,
// whose floating-point steps round differently; the picture stays the same.
bool samePicture(const QString &actual, const QString &expected)
{
    const QImage a = QImage(actual).convertToFormat(QImage::Format_ARGB32);
    const QImage b = QImage(expected).convertToFormat(QImage::Format_ARGB32);
    if (a.isNull() || a.size() != b.size())
        return false;
    qint64 apart = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max(
                { std::abs(qRed(ra[x]) - qRed(rb[x])), std::abs(qGreen(ra[x]) - qGreen(rb[x])),
                  std::abs(qBlue(ra[x]) - qBlue(rb[x])), std::abs(qAlpha(ra[x]) - qAlpha(rb[x])) });
            apart += d > 16 ? 1 : 0;
        }
    }
    return apart * 100 <= qint64(a.width()) * a.height();
}

// The files of actual and expected differ only in pictures that show the same; a message
// naming the first file that differs otherwise, empty when none does.
QString treeDifference(const QString &actual, const QString &expected)
{
    const QMap<QString, QByteArray> a = filesOf(actual);
    const QMap<QString, QByteArray> b = filesOf(expected);
    if (a.keys() != b.keys())
        return QStringLiteral("the files differ: %1 against %2")
            .arg(a.keys().join(QLatin1Char(',')), b.keys().join(QLatin1Char(',')));
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        if (it.value() == b.value(it.key()))
            continue;
        if (!it.key().endsWith(QLatin1String(".png")) ||
            !samePicture(QDir(actual).filePath(it.key()), QDir(expected).filePath(it.key())))
            return QStringLiteral("%1 differs").arg(it.key());
    }
    return QString();
}

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString copy = QDir(to).filePath(QDir(from).relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(copy).absolutePath()) || !QFile::copy(file, copy))
            return false;
    }
    return true;
}

// Runs the generator into output; its exit code, -1 when it did not end.
int runGenerator(const QString &output)
{
    QProcess generator;
    generator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    generator.setStandardOutputFile(QProcess::nullDevice());
    generator.start(QCoreApplication::applicationDirPath() +
                        QStringLiteral("/zekra_military_package"),
                    { sourceLibrary() + QStringLiteral("/Template"), output });
    if (!generator.waitForFinished(120000)) {
        generator.kill();
        generator.waitForFinished();
        return -1;
    }
    return generator.exitStatus() == QProcess::NormalExit ? generator.exitCode() : -1;
}

// The items of the package's symbols, in the package's order.
QList<ZAbstractCategorizeItem *> packageSymbols(ZResource &library)
{
    QList<ZAbstractCategorizeItem *> items;
    ZResourcePackage *package = library.findPackageByGuid(kPackageGuid);
    ZCategorize *symbols = package ? package->symbolCategorize() : nullptr;
    if (!symbols)
        return items;
    for (ZSubCategorize *sub : symbols->subCategorizeList())
        items << sub->itemList();
    return items;
}

} // namespace

class TestZMilitaryPackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The core reads the shipped templates and starts on the shipped resource folder.
        const QString resources = sourceLibrary() + QStringLiteral("/Resource");
        QVERIFY(copyTree(resources, m_view.core().resourceFolder()));
        QVERIFY(m_view.startOnLibrary(sourceLibrary() + QStringLiteral("/Template")));
    }
    void cleanupTestCase() { m_view.stop(); }

    void generatorWritesTheSources();
    void symbolsAddInTheMiddle_data();
    void symbolsAddInTheMiddle();
    void allMarksOnOnePage();
    void reachesEarlierUserLibrary();

private:
    ZPageViewFixture m_view;
};

// Two runs into empty folders write the same bytes, and the sources hold exactly the
// package and the template icons they write.
void TestZMilitaryPackage::generatorWritesTheSources()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("first"));
    const QString second = dir.filePath(QStringLiteral("second"));
    QCOMPARE(runGenerator(first), 0);
    QCOMPARE(runGenerator(second), 0);
    const QMap<QString, QByteArray> written = filesOf(first);
    QCOMPARE(filesOf(second), written);

    const QString package = QStringLiteral("Packages/") + kPackageGuid;
    const QString difference =
        treeDifference(QStringLiteral("%1/%2").arg(first, package),
                       QStringLiteral("%1/Resource/%2").arg(sourceLibrary(), package));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // One symbol per mark, each with its favourite, its description and its picture.
    int symbols = 0;
    for (const QString &path : written.keys())
        symbols += path.endsWith(QLatin1String("/favority.json")) ? 1 : 0;
    QCOMPARE(symbols, int(std::size(kMarkTemplates)));
    for (const auto &mark : kMarkTemplates) {
        const QString icon =
            QStringLiteral("systemLibrary/Template/Visual/%1/icon.png").arg(QLatin1String(mark[1]));
        QVERIFY2(written.contains(icon), qPrintable(icon));
        QVERIFY2(samePicture(QDir(first).filePath(icon),
                             QDir(sourceLibrary() + QStringLiteral("/Template")).filePath(icon)),
                 qPrintable(icon));
    }
}

void TestZMilitaryPackage::symbolsAddInTheMiddle_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("templateGuid");
    for (int i = 0; i < int(std::size(kMarkTemplates)); ++i)
        QTest::newRow(kMarkTemplates[i][0]) << i << QString::fromLatin1(kMarkTemplates[i][1]);
}

// The dock's click on a symbol of the package: the symbol of the mark, made by its template,
// lies in the middle of the view with its outline drawn where its path lies; one undo step
// takes it away again.
void TestZMilitaryPackage::symbolsAddInTheMiddle()
{
    QFETCH(QString, templateGuid);
    QVERIFY(m_view.setUpPage());
    ZStage *stage = m_view.stage();
    // The package lists its symbols in the order of the marks.
    QFETCH(int, index);
    const QList<ZAbstractCategorizeItem *> items = packageSymbols(resource());
    QCOMPARE(items.size(), int(std::size(kMarkTemplates)));
    ZAbstractCategorizeItem *item = items.at(index);
    QVERIFY(!QImage(item->icon().toLocalFile()).isNull());

    const QImage before = m_view.grabWindow();
    const int symbolsBefore = stage->symbolChildrenCount();
    QUndoStack *stack = history().undoStack();
    const int stepsBefore = stack->index();
    std::unique_ptr<QObject> dock(m_view.core().createQml(
        "import QtQml 2.2\nimport Zekra 1.0\n"
        "QtObject { function add(guid) { History.addSymbolByGuid(guid) } }\n"));
    QVERIFY(dock);
    QVERIFY(QMetaObject::invokeMethod(dock.get(), "add", Q_ARG(QVariant, item->guid())));
    QCOMPARE(stack->index(), stepsBefore + 1);
    QCOMPARE(stage->symbolChildrenCount(), symbolsBefore + 1);
    ZSymbol *symbol = stage->symbolChildren().last();
    auto *shape = qobject_cast<ZStyleShape *>(symbol->visual());
    QVERIFY(shape);
    QCOMPARE(shape->guidTemplate(), templateGuid);
    auto *geometry = qobject_cast<ZMilitaryGeometry *>(shape->geometry());
    QVERIFY(geometry && geometry->mark());

    ZExplorer *view = m_view.explorer();
    const QPointF viewCentre =
        view->mapToItem(stage, QPointF(view->width() * 0.5, view->height() * 0.5));
    QVERIFY(near(symbol->bbx().center(), viewCentre, 1e-6));

    // The outline: the pen's colour at the path's points, where the page showed none of it.
    const QImage after = m_view.grabWindow();
    const QPainterPath outline = geometry->path();
    QVERIFY(!outline.isEmpty());
    const QColor ink = shape->pen().color();
    int samples = 0;
    int drawn = 0;
    for (int i = 0; i < 100; ++i) {
        const QPoint point = ZPageViewFixture::toWindow(shape, outline.pointAtPercent(i / 100.0));
        if (colourNear(before, point, ink, 0, kInkTolerance))
            continue;
        ++samples;
        drawn += colourNear(after, point, ink, 2, kInkTolerance) ? 1 : 0;
    }
    QVERIFY2(samples >= 50 && drawn >= samples * 9 / 10,
             qPrintable(QStringLiteral("%1 of %2").arg(drawn).arg(samples)));
    // The fill inside the outline's box: far more of its colour than before.
    const QColor fill = shape->brush().color();
    const QRect box =
        QRectF(ZPageViewFixture::toWindow(shape, outline.boundingRect().topLeft()),
               ZPageViewFixture::toWindow(shape, outline.boundingRect().bottomRight()))
            .toRect()
            .normalized();
    const auto fillCount = [&box, &fill](const QImage &image) {
        int count = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                count += nearRgb(image.pixelColor(x, y), fill, 8) ? 1 : 0;
        return count;
    };
    QVERIFY2(fillCount(after) > fillCount(before) + 100,
             qPrintable(QStringLiteral("%1 / %2").arg(fillCount(after)).arg(fillCount(before))));

    stack->undo();
    QCOMPARE(stage->symbolChildrenCount(), symbolsBefore);
    QCOMPARE(m_view.grabWindow(), before);
    m_view.tearDownPage();
}

// The symbols added one after the other and laid out in four columns on a page twice the
// stage's size, shown at half size: each shows its fill in its own box. The page is saved
// as the screenshot "military_all.png".
void TestZMilitaryPackage::allMarksOnOnePage()
{
    QVERIFY(m_view.setUpPage());
    ZStage *stage = m_view.stage();
    for (ZSymbol *symbol : stage->symbolChildren())
        symbol->setVisibleVs(false);
    stage->setSize(QSizeF(ZPageViewFixture::kStageWidth * 2, ZPageViewFixture::kStageHeight * 2));
    m_view.showPage(0.5, QPointF(100, 100));
    const QList<ZAbstractCategorizeItem *> items = packageSymbols(resource());
    QCOMPARE(items.size(), int(std::size(kMarkTemplates)));
    QList<QRect> places;
    for (int i = 0; i < items.size(); ++i) {
        history().addSymbolByGuid(items.at(i)->guid());
        QCOMPARE(stage->symbolChildrenCount(), 3 + i + 1);
        ZSymbol *symbol = stage->symbolChildren().last();
        const QPointF cell(200 + (i % 4) * 400, 200 + (i / 4) * 400);
        const QPointF box = symbol->bbx().center();
        symbol->setX(symbol->x() + cell.x() - box.x());
        symbol->setY(symbol->y() + cell.y() - box.y());
        // The mark's box, which no other mark reaches into.
        const QRectF moved = symbol->bbx();
        places << QRect(m_view.stageToWindow(moved.topLeft()),
                        m_view.stageToWindow(moved.bottomRight()));
    }
    const QImage page = m_view.grabWindow();
    const QColor fill =
        qobject_cast<ZStyleShape *>(stage->symbolChildren().last()->visual())->brush().color();
    for (const QRect &place : qAsConst(places)) {
        int filled = 0;
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x)
                filled += nearRgb(page.pixelColor(x, y), fill, 8) ? 1 : 0;
        QVERIFY2(
            filled > 100,
            qPrintable(QStringLiteral("%1 at %2, %3").arg(filled).arg(place.x()).arg(place.y())));
    }
    QVERIFY(!m_view.saveScreenshot(QStringLiteral("military_all")).isEmpty());
    m_view.tearDownPage();
}

// A user's library filled from a shipped library without the package gains it at the next
// start that finds it shipped: the same files as shipped, symbols that load, and the user's
// own package and the other shipped packages as they were.
void TestZMilitaryPackage::reachesEarlierUserLibrary()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString shipped = dir.filePath(QStringLiteral("program/Resource"));
    const QString user = dir.filePath(QStringLiteral("data/Resource"));
    const QString templates = dir.filePath(QStringLiteral("Template"));
    const QString source = sourceLibrary() + QStringLiteral("/Resource");
    QVERIFY(copyTree(source, shipped));
    const QString packageFolder = QStringLiteral("/Packages/") + kPackageGuid;
    // The shipped library of an earlier version: no military package, nor its index entry.
    QVERIFY(QDir(shipped + packageFolder).removeRecursively());
    QJsonArray index;
    const QJsonArray current =
        QJsonDocument::fromJson(
            ZTestFiles::readBytes(source + QStringLiteral("/Packages/index.json")))
            .array();
    for (const QJsonValue &entry : current) {
        if (entry.toObject().value(QStringLiteral("guid")).toString() != kPackageGuid)
            index.append(entry);
    }
    QCOMPARE(index.size(), current.size() - 1);
    QVERIFY(ZTestFiles::writeBytes(shipped + QStringLiteral("/Packages/index.json"),
                                   QJsonDocument(index).toJson()));

    const auto start = [&] {
        auto library = std::make_unique<ZResource>();
        return library->initialize(QUrl::fromLocalFile(templates), QUrl::fromLocalFile(user),
                                   QUrl::fromLocalFile(shipped))
            ? std::move(library)
            : nullptr;
    };
    QString own;
    {
        std::unique_ptr<ZResource> library = start();
        QVERIFY(library);
        QVERIFY(!library->findPackageByGuid(kPackageGuid));
        QObject *made = library->addNewPackage(ZResource::PT_Symbol);
        QVERIFY(made);
        own = made->property("guid").toString();
    }
    QMap<QString, QMap<QString, QByteArray>> others;
    for (const QString &folder :
         QDir(user + QStringLiteral("/Packages")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        others.insert(folder, filesOf(user + QStringLiteral("/Packages/") + folder));
    QVERIFY(others.contains(own));

    // The new version ships the package.
    QVERIFY(copyTree(source + packageFolder, shipped + packageFolder));
    QVERIFY(QFile::remove(shipped + QStringLiteral("/Packages/index.json")));
    QVERIFY(QFile::copy(source + QStringLiteral("/Packages/index.json"),
                        shipped + QStringLiteral("/Packages/index.json")));

    std::unique_ptr<ZResource> library = start();
    QVERIFY(library);
    QVERIFY(library->findPackageByGuid(kPackageGuid));
    QCOMPARE(filesOf(user + packageFolder), filesOf(source + packageFolder));
    const QList<ZAbstractCategorizeItem *> symbols = packageSymbols(*library);
    QCOMPARE(symbols.size(), int(std::size(kMarkTemplates)));
    for (auto it = others.cbegin(); it != others.cend(); ++it)
        QCOMPARE(filesOf(user + QStringLiteral("/Packages/") + it.key()), it.value());
}

ZEKRA_TEST_MAIN(TestZMilitaryPackage)
#include "tst_zmilitarypackage.moc"
