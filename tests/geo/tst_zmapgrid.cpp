// Map grids: the intervals a grid starts with and those its drawing corrects, the decoration's
// grid list with its saved form and repainting, the pixels of kilometre and index grids and of
// the margin band, the line pen, the undo steps of the history's grid edits, and hostile
// values from a document that must still draw in bounded time.
#include "ZTestCompare.h"
#include "ZTestGeo.h"
#include "ZTestMapRender.h"
#include "ZTestPictures.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "editing/ZHistory.h"
#include "geo/MapStage/ZMapBorderBase.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapGrid.h"
#include "geo/MapStage/ZMapStage.h"
#include "runtime/ZekraCore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

using ZTestCompare::near;
using ZTestPictures::darkNear;
using ZTestPictures::darkPixels;
using ZTestPictures::isDark;

// The values of the gridType property as plain strings. The saved form uses the same text, so the
// JSON rows of hostileGrids_data spell them out again and have to change together with these.
const QString kKilometer = QStringLiteral("Kilometer");
const QString kIndexGrid = QStringLiteral("IndexGrid");
const QString kGraticule = QStringLiteral("Graticule");

// A 400 x 300 map in UTM zone 33N (metres, so that it shows kilometre grids) with margins
// margin (white band) over extent; its content rectangle is (margin, margin, 400 - 2 margin,
// 300 - 2 margin).
std::unique_ptr<ZMapStage> makeMap(const QRectF &extent, double margin = 30)
{
    // The caller owns the map, and the map's decoration comes with it. Grids appended to that
    // decoration are not held by the test any more, which is why the tests create them with new
    // and delete none themselves.
    auto map = std::make_unique<ZMapStage>();
    map->setSize(QSizeF(400, 300));
    map->setMapMargin(margin);
    // White keeps the band light, so that dark pixels found in it come from lines, labels or
    // borders. marginBand sets its own colour because it looks at the band itself.
    map->setMarginColor(Qt::white);
    map->setSpatialReference(ZTestGeo::epsgWkt(32633));
    map->setSpatialPosition(extent);
    return map;
}

// A 3400 x 2400 north-up extent: on the standard map 10 projected units are one pixel, the
// projected x 500000 lies at x 30 and the projected y 4000000 at y 30.
const QRectF kExtent(500000, 4000000, 3400, -2400);

// The centres of the runs of dark pixels along row at (or, when vertical, along column at)
// from from to to.
QList<int> darkRuns(const QImage &image, int at, int from, int to, bool vertical = false)
{
    // A run is open while start holds its first pixel and closed while start is -1. Dark pixels
    // 129 to 131 open a run at 129, the light pixel 132 closes it, and (129 + 132 - 1) / 2 gives
    // 130.
    QList<int> centres;
    int start = -1;
    // The loop goes one step past to, so that a run reaching the last pixel is still closed and
    // listed. At to + 1 the test of i comes first and gives false, so no pixel outside the range
    // is read.
    for (int i = from; i <= to + 1; ++i) {
        const bool dark = i <= to && (vertical ? isDark(image, at, i) : isDark(image, i, at));
        if (dark && start < 0)
            start = i;
        if (!dark && start >= 0) {
            // The division drops the half of a run with an even number of pixels: 129 to 130 gives
            // 129. runsAt's tolerance of one pixel takes this in.
            centres.append((start + i - 1) / 2);
            start = -1;
        }
    }
    return centres;
}

// Whether the runs lie at the expected places, each within one pixel (aliased lines of whole
// coordinates may fall on either side).
bool runsAt(const QList<int> &runs, const QList<int> &expected)
{
    // The count is compared first: a missing or an additional line fails here, and the loop below
    // can index both lists with the same i.
    if (runs.size() != expected.size())
        return false;
    for (int i = 0; i < runs.size(); ++i) {
        if (std::abs(runs.at(i) - expected.at(i)) > 1)
            return false;
    }
    return true;
}

// Joins the places with blanks for the message of a failed check, so that the log shows where the
// lines were found. An empty list gives an empty string.
QString text(const QList<int> &values)
{
    QStringList parts;
    for (int v : values)
        parts << QString::number(v);
    return parts.join(QLatin1Char(' '));
}

// A 400 x 300 paint device that counts the lines painted on it and paints nothing.
class LineCounter : public QPaintDevice
{
public:
    // Counts what QPainter hands to it. Lines arriving as paths, polygons or rectangles do not
    // count, as those calls are empty.
    class Engine : public QPaintEngine
    {
    public:
        // With all features claimed, QPainter has nothing to emulate for this engine and passes
        // lines on as lines. With features missing it could turn them into other primitives, and
        // the count would come out too low.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) { }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override { }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
        // One call can carry many lines, so count is added and not 1. Both overloads are needed
        // because QPainter has integer and floating-point lines, and overriding one alone would
        // hide the other.
        void drawLines(const QLineF *, int count) override { lines += count; }
        void drawLines(const QLine *, int count) override { lines += count; }
        void drawPath(const QPainterPath &) override { }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
        void drawRects(const QRectF *, int) override { }
        void drawTextItem(const QPointF &, const QTextItem &) override { }
        Type type() const override { return QPaintEngine::User; }
        int lines = 0;
    };

    QPaintEngine *paintEngine() const override { return &m_engine; }
    int lines() const { return m_engine.lines; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        // The size is that of makeMap's sheet, so the decoration meets the same proportions here
        // as in a rendered image. Sizes of fonts given in points depend on the resolution, so the
        // four dpi values agree.
        switch (metric) {
        case PdmWidth:
            return 400;
        case PdmHeight:
            return 300;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        // This metric is the device pixel ratio multiplied by devicePixelRatioFScale(). Returning
        // the factor alone therefore means a ratio of 1.
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    // Mutable because paintEngine() is const in QPaintDevice and yet has to return a pointer
    // through which QPainter changes the engine.
    mutable Engine m_engine;
};

// A grid that tells how many receivers its style signal has.
class ListenedGrid : public ZMapGrid
{
public:
    using ZMapGrid::ZMapGrid;
    // QObject::receivers() is protected, so the count can be read only from a derived class. The
    // SIGNAL text has to match the signal's signature, or the count is of no use.
    int listeners() const { return receivers(SIGNAL(gridStyleChanged())); }
};

} // namespace

// The tests share one running core but build their own maps, so none depends on the grids of
// another. Most drawing checks rely on makeMap's sheet being rendered at one pixel per map unit,
// which lets them use map coordinates as pixel coordinates.
class TestZMapGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void constructorIntervals_data();
    void constructorIntervals();
    void propertiesAndDefaults();
    void drawnIntervals_data();
    void drawnIntervals();
    void indexGridShowsColumnsAndRows();
    void gridList();
    void repaintsOnListedGridsOnly();
    void keepsGridsMadeInQml();
    void jsonRoundTrip();
    void reloadDeletesReplacedGrids();
    void marginBand_data();
    void marginBand();
    void kilometreLines_data();
    void kilometreLines();
    void kilometreOnlyInMetres_data();
    void kilometreOnlyInMetres();
    void kilometreLabels_data();
    void kilometreLabels();
    void indexGridPixels();
    void strokeStyles_data();
    void strokeStyles();
    void columnLetters_data();
    void columnLetters();
    void undoSteps();
    void hostileGrids_data();
    void hostileGrids();

private:
    // Runs from initTestCase to cleanupTestCase. keepsGridsMadeInQml needs its QML engine, and
    // undoSteps works on the document and the history.
    ZekraCoreFixture m_core;
};

void TestZMapGrid::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so they need no check of their own
    // that the core is running.
    QVERIFY(m_core.start());
}

void TestZMapGrid::cleanupTestCase()
{
    m_core.stop();
}

void TestZMapGrid::constructorIntervals_data()
{
    QTest::addColumn<bool>("withStage");
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("expected");

    // The expected value holds for both directions. 5000 and also 10000, itself a power of ten,
    // start with 1000.
    QTest::newRow("kilometre, 5000 wide") << true << 5000.0 << kKilometer << 1000.0;
    QTest::newRow("kilometre, 10000 wide") << true << 10000.0 << kKilometer << 1000.0;
    // An index grid counts columns and rows: two of each.
    QTest::newRow("index, 5000.9 wide") << true << 5000.9 << kIndexGrid << 2.0;
    QTest::newRow("kilometre, no stage") << false << 0.0 << kKilometer << 1e-8;
    QTest::newRow("graticule") << true << 5000.0 << kGraticule << 10.0;
    // The expected 1e9 is the largest power of ten that fits a 32-bit int. A width of 1e300 must
    // end there instead of overflowing on a conversion.
    QTest::newRow("kilometre, width beyond int") << true << 1e300 << kKilometer << 1e9;
}

void TestZMapGrid::constructorIntervals()
{
    QFETCH(bool, withStage);
    QFETCH(double, width);
    QFETCH(QString, type);
    QFETCH(double, expected);

    // The extent is only 100 high in each row, and still the y interval has to equal the x
    // interval: with a width of 5000 both are 1000. The map is declared before the grid, so the
    // grid on the stack is destroyed first.
    auto map = makeMap(QRectF(0, 0, width, -100));
    ZMapGrid grid(withStage ? map.get() : nullptr, type);
    QCOMPARE(grid.xInterval(), expected);
    QCOMPARE(grid.yInterval(), expected);
}

void TestZMapGrid::propertiesAndDefaults()
{
    ZMapGrid grid;
    const QStringList expectedOrder = { "lineColor",   "lineWidth",     "xInterval",
                                        "yInterval",   "labelFontSize", "labelFontFamily",
                                        "labelColor",  "showLine",      "showLabel",
                                        "strokeStyle", "gridType",      "mapBorderType" };
    const QMetaObject *meta = grid.metaObject();
    QStringList names;
    // Starting at propertyOffset() leaves out what is inherited, such as QObject's objectName. The
    // names are collected in the order of declaration, so moving a property in the class fails the
    // comparison below as surely as renaming it.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        names << QString::fromLatin1(meta->property(i).name());
        QCOMPARE(meta->property(i).notifySignal().name(), QByteArray("gridStyleChanged"));
    }
    QCOMPARE(names, expectedOrder);

    QCOMPARE(grid.lineColor(), QStringLiteral("black"));
    QCOMPARE(grid.lineWidth(), 1.0);
    QCOMPARE(grid.strokeStyle(), 1);
    QCOMPARE(grid.labelFontSize(), 18.0);
    QCOMPARE(grid.labelColor(), QStringLiteral("black"));
    QCOMPARE(grid.labelFontFamily(), QStringLiteral("Times New Roman"));
    QVERIFY(grid.showLine() && grid.showLabel());
    QCOMPARE(grid.mapBorderType(), 0);
    QVERIFY(grid.isValid());

    // A different value emits once, the same value nothing.
    QSignalSpy spy(&grid, &ZMapGrid::gridStyleChanged);
    // Each property is written back with the value just read. A setter that emits without
    // comparing first would raise the count, and through the decoration's connection it would
    // cause needless repaints.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QVariant same = property.read(&grid);
        QVERIFY(property.write(&grid, same));
    }
    QCOMPARE(spy.count(), 0);
    grid.setLineWidth(2);
    grid.setLineWidth(2);
    QCOMPARE(spy.count(), 1);
    // This pointer is checked once and not used after the type changes. The border is fetched
    // again then, so the test does not depend on the old object outliving the change.
    ZMapBorderBase *border = grid.mapBorder();
    QVERIFY(border);
    grid.setMapBorderType(1);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(grid.mapBorderType(), 1);
    QVERIFY(grid.mapBorder());
}

void TestZMapGrid::drawnIntervals_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QRectF>("extent");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("storedX");
    QTest::addColumn<double>("storedY");

    // The index rows mark out the range of counts that are kept: 2, 3 and 50 stay, while 1, 51 and
    // 60 become 2. Each direction is corrected alone, so here x goes from 60 to 2 and y keeps its
    // 3.
    QTest::newRow("index, 60 columns") << kIndexGrid << kExtent << 60.0 << 3.0 << 2.0 << 3.0;
    QTest::newRow("index, 1 column, 51 rows") << kIndexGrid << kExtent << 1.0 << 51.0 << 2.0 << 2.0;
    QTest::newRow("index, 50 columns") << kIndexGrid << kExtent << 50.0 << 2.0 << 50.0 << 2.0;
    // A kilometre grid keeps its intervals, however finely they would draw.
    QTest::newRow("kilometre, 1 on 510000 wide, north up")
        << kKilometer << QRectF(0, 0, 510000, -360000) << 1.0 << 1.0 << 1.0 << 1.0;
    QTest::newRow("kilometre, 0 and -5 count as 1000, stored as they are")
        << kKilometer << kExtent << 0.0 << -5.0 << 0.0 << -5.0;
    // The content is 340 pixels wide for 510000 metres, so an interval of 1 means 1500 lines to a
    // pixel. The positive height makes the projected y grow down the sheet, and the interval still
    // has to stay as set.
    QTest::newRow("kilometre, 1 on 510000 wide, south up")
        << kKilometer << QRectF(0, 0, 510000, 360000) << 1.0 << 1.0 << 1.0 << 1.0;
}

// A grid turned into an index grid shows its columns and rows in its intervals, not the
// metres of the kilometre grid it was.
void TestZMapGrid::indexGridShowsColumnsAndRows()
{
    auto map = makeMap(kExtent);
    ZMapGrid grid(map.get(), kKilometer);
    // 100000 is no possible count of columns, 4 is a possible count of rows. The change of type
    // below has to replace the first with 2 and leave the second alone.
    grid.setXInterval(100000);
    grid.setYInterval(4);
    QSignalSpy changes(&grid, &ZMapGrid::gridStyleChanged);
    grid.setGridType(kIndexGrid);
    QCOMPARE(grid.xInterval(), 2.0);
    QCOMPARE(grid.yInterval(), 4.0);
    // The type and the x interval both change, which makes at least two signals. The check leaves
    // room for more, as the exact number is no part of the contract.
    QVERIFY(changes.count() >= 2);
    // The range is kept by the setter too and not just on the change of type: 100000 reads back as
    // 2, while 7 is taken as it is.
    grid.setXInterval(100000);
    QCOMPARE(grid.xInterval(), 2.0);
    grid.setXInterval(7);
    QCOMPARE(grid.xInterval(), 7.0);
}

void TestZMapGrid::drawnIntervals()
{
    QFETCH(QString, type);
    QFETCH(QRectF, extent);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, storedX);
    QFETCH(double, storedY);

    auto map = makeMap(extent);
    auto *grid = new ZMapGrid(map.get(), type);
    grid->setXInterval(x);
    grid->setYInterval(y);
    map->mapDecoration()->appendMapGrid(grid);
    // The spy starts after the setters, so it counts what drawing emits, and that has to be
    // nothing. The decoration listens to this signal, so a grid that changed itself while drawn
    // would ask for the next repaint. Corrections have to be made when a value is set.
    QSignalSpy spy(grid, &ZMapGrid::gridStyleChanged);
    renderMapDecoration(map->mapDecoration());
    QCOMPARE(grid->xInterval(), storedX);
    QCOMPARE(grid->yInterval(), storedY);
    QCOMPARE(spy.count(), 0);
}

void TestZMapGrid::gridList()
{
    auto map = makeMap(kExtent);
    ZMapDecoration *decoration = map->mapDecoration();
    QSignalSpy changed(decoration, &ZMapDecoration::mapGridChanged);
    auto *a = new ZMapGrid(map.get(), kKilometer);
    auto *b = new ZMapGrid(map.get(), kIndexGrid);
    auto *c = new ZMapGrid(map.get(), kGraticule);

    // Called by name, as a script would do it. invokeMethod returns false if the method is not
    // invokable or its argument type does not match.
    QVERIFY(QMetaObject::invokeMethod(decoration, "appendMapGrid", Q_ARG(ZMapGrid *, a)));
    QCOMPARE(changed.count(), 1);
    // A grid can be in the list once. Appending it again changes nothing and emits nothing, so the
    // count stays at 1.
    decoration->appendMapGrid(a);
    QCOMPARE(changed.count(), 1);
    // Positions outside the list are moved to its ends. From { a }, -5 puts b in front and 99 puts
    // c last, which gives { b, a, c }.
    decoration->insertMapGrid(-5, b);
    decoration->insertMapGrid(99, c);
    QCOMPARE(decoration->mapGrids(), (QList<ZMapGrid *> { b, a, c }));
    QCOMPARE(changed.count(), 3);

    QPointer<ZMapGrid> kept = a;
    decoration->removeMapGrid(a, false);
    QVERIFY(kept);
    QCOMPARE(decoration->mapGrids(), (QList<ZMapGrid *> { b, c }));
    // The grid is no longer listed, so the call does nothing even though it asks for deletion: the
    // grid lives and the count stays at 4, from one append, two inserts and one removal. The
    // decoration deletes only what it holds.
    decoration->removeMapGrid(a, true);
    QVERIFY(kept);
    QCOMPARE(changed.count(), 4);
    QPointer<ZMapGrid> deleted = b;
    // The pointer is null right after the call, so the deletion is immediate and does not wait for
    // the event loop. A caller must not touch the grid after such a removal.
    decoration->removeMapGrid(b, true);
    QVERIFY(!deleted);
    QCOMPARE(changed.count(), 5);

    QPointer<ZMapGrid> cleared = c;
    // The list is { c, a } here. Clearing without deletion leaves both to the caller, so they are
    // appended once more and the clearing with deletion frees them.
    decoration->appendMapGrid(a);
    decoration->clearMapGrid(false);
    QVERIFY(decoration->mapGrids().isEmpty());
    QVERIFY(cleared && kept);
    decoration->appendMapGrid(a);
    decoration->appendMapGrid(c);
    decoration->clearMapGrid(true);
    QVERIFY(!cleared && !kept);
    QVERIFY(decoration->mapGrids().isEmpty());
}

void TestZMapGrid::repaintsOnListedGridsOnly()
{
    auto map = makeMap(kExtent);
    ZMapDecoration *decoration = map->mapDecoration();
    auto *grid = new ListenedGrid(map.get(), kKilometer);
    // The grid may have receivers of its own from its construction. The test therefore compares
    // with this number and not with 0.
    const int outside = grid->listeners();
    decoration->appendMapGrid(grid);
    QCOMPARE(grid->listeners(), outside + 1);
    decoration->removeMapGrid(grid, false);
    QCOMPARE(grid->listeners(), outside);
    // Inserting and clearing are the second way in and out of the list and have to connect and
    // disconnect just as append and remove do. A connection left behind would let an unlisted grid
    // repaint the decoration.
    decoration->insertMapGrid(0, grid);
    decoration->clearMapGrid(false);
    QCOMPARE(grid->listeners(), outside);
    decoration->appendMapGrid(grid);
    // The empty object stands for one grid without saved properties. Loading it still makes a
    // grid, so the list has one entry afterwards.
    QJsonObject json { { QStringLiteral("grids"), QJsonArray { QJsonObject() } } };
    // Reloading deletes the grid, so it is taken out first to watch its connection.
    decoration->removeMapGrid(grid, false);
    decoration->appendMapGrid(grid);
    QPointer<ZMapGrid> watched = grid;
    QVERIFY(decoration->onSerialize(json, true));
    QVERIFY(!watched);
    QCOMPARE(decoration->mapGrids().size(), 1);
}

// A script appends a grid it made and drops it: the decoration keeps it through garbage
// collection and the deletion of the object that made it.
void TestZMapGrid::keepsGridsMadeInQml()
{
    // The first grid has no parent and so belongs to the script engine, which may collect it. The
    // second is a child of the maker and would be deleted with it. Appending has to free both from
    // these owners.
    auto map = makeMap(kExtent);
    ZMapDecoration *decoration = map->mapDecoration();
    std::unique_ptr<QObject> maker(m_core.createQml(R"(
        import QtQml 2.0
        import Zekra 1.0
        QtObject {
            property Component gridComponent: Component { ZMapGrid { gridType: "Kilometer" } }
            function add(decoration) {
                decoration.appendMapGrid(gridComponent.createObject(null));
                decoration.appendMapGrid(gridComponent.createObject(this));
            }
        }
    )"));
    QVERIFY(maker);
    // Functions written in QML take their arguments as QVariant in invokeMethod, so the decoration
    // is wrapped as a QObject pointer in a variant.
    QVERIFY(QMetaObject::invokeMethod(maker.get(), "add",
                                      Q_ARG(QVariant, QVariant::fromValue<QObject *>(decoration))));
    QCOMPARE(decoration->mapGrids().size(), 2);
    QPointer<ZMapGrid> first = decoration->mapGrids().at(0);
    QPointer<ZMapGrid> second = decoration->mapGrids().at(1);
    maker.reset();
    m_core.engine()->collectGarbage();
    // The collector disposes of objects through deleteLater(), and no event loop runs in the test.
    // Without delivering these events by hand, a grid wrongly left to the engine would still be
    // alive at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first && second);
    // The grids have no QObject parent even while listed. The decoration holds them through its
    // list, so their deletion rests on its own code and not on the parent's destructor.
    QCOMPARE(first->parent(), nullptr);
    QCOMPARE(second->parent(), nullptr);
}

void TestZMapGrid::jsonRoundTrip()
{
    auto map = makeMap(kExtent);
    ZMapDecoration *decoration = map->mapDecoration();
    auto *grid = new ZMapGrid(map.get(), kIndexGrid);
    grid->setObjectName(QStringLiteral("cells"));
    grid->setLineColor(QStringLiteral("#ff0000"));
    grid->setLineWidth(2.5);
    // Both counts lie within the range an index grid keeps, so the setters do not correct them and
    // the loaded grid can be compared with what was set.
    grid->setXInterval(4);
    grid->setYInterval(3);
    grid->setLabelFontSize(12);
    grid->setLabelFontFamily(QStringLiteral("Sans"));
    grid->setLabelColor(QStringLiteral("blue"));
    grid->setShowLine(false);
    grid->setStrokeStyle(8);
    decoration->appendMapGrid(grid);
    decoration->appendMapGrid(new ZMapGrid(map.get(), kKilometer));

    QJsonObject json;
    QVERIFY(decoration->onSerialize(json, false));
    const QJsonArray grids = json.value(QStringLiteral("grids")).toArray();
    QCOMPARE(grids.size(), 2);
    // This is a copy. The key inserted into it further down does not reach grids, which stays as
    // saved for the comparison at the end.
    QJsonObject first = grids.at(0).toObject();
    QStringList keys = first.keys();
    keys.sort();
    QStringList expectedKeys = { "objectName",   "lineColor",     "lineWidth",       "xInterval",
                                 "yInterval",    "labelFontSize", "labelFontFamily", "labelColor",
                                 "showLine",     "showLabel",     "strokeStyle",     "gridType",
                                 "mapBorderType" };
    expectedKeys.sort();
    QCOMPARE(keys, expectedKeys);

    // QObject::setProperty() with an undeclared name creates a dynamic property. The loader has to
    // pass over such a key, or data from a document would pile up on the grid, which the isValid()
    // check below would show.
    first.insert(QStringLiteral("noSuchProperty"), 7);
    QJsonObject loadJson { { QStringLiteral("grids"), QJsonArray { first, grids.at(1) } } };
    // Loading into a second map makes sure the values come from the JSON and not from grids
    // already there.
    auto other = makeMap(kExtent);
    QVERIFY(other->mapDecoration()->onSerialize(loadJson, true));
    const QList<ZMapGrid *> loaded = other->mapDecoration()->mapGrids();
    QCOMPARE(loaded.size(), 2);
    const QMetaObject *meta = grid->metaObject();
    // Counting from 0 and not from propertyOffset() takes in the inherited objectName, which is
    // saved as well.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        QCOMPARE(property.read(loaded.at(0)), property.read(grid));
    }
    QVERIFY(!loaded.at(0)->property("noSuchProperty").isValid());
    QCOMPARE(loaded.at(1)->gridType(), kKilometer);

    // Saving again gives the same text.
    QJsonObject again;
    QVERIFY(other->mapDecoration()->onSerialize(again, false));
    // QJsonObject keeps its keys sorted, so equal content gives equal text and the two documents
    // can be compared as strings.
    QJsonObject expected { { QStringLiteral("grids"), grids } };
    QCOMPARE(QJsonDocument(again).toJson(), QJsonDocument(expected).toJson());
}

void TestZMapGrid::reloadDeletesReplacedGrids()
{
    auto map = makeMap(kExtent);
    ZMapDecoration *decoration = map->mapDecoration();
    QPointer<ZMapGrid> old = new ZMapGrid(map.get(), kKilometer);
    decoration->appendMapGrid(old);
    // A value that is no array leaves the present grids untouched, and the call still returns
    // true. The old grids are given up only when there is a list to replace them.
    QJsonObject notAnArray { { QStringLiteral("grids"), 5 } };
    QVERIFY(decoration->onSerialize(notAnArray, true));
    QCOMPARE(decoration->mapGrids(), (QList<ZMapGrid *> { old.data() }));
    // The 3 is no object and is skipped without failing the load, so two entries give one grid.
    QJsonObject json { { QStringLiteral("grids"),
                         QJsonArray { QJsonObject { { "gridType", kIndexGrid } }, 3 } } };
    QVERIFY(decoration->onSerialize(json, true));
    QVERIFY(!old);
    QCOMPARE(decoration->mapGrids().size(), 1);
    QCOMPARE(decoration->mapGrids().first()->gridType(), kIndexGrid);
}

void TestZMapGrid::marginBand_data()
{
    QTest::addColumn<double>("margin");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("color");

    const QColor blue(0, 0, 255);
    QTest::newRow("band, top left") << 30.0 << QPoint(10, 10) << blue;
    // The sheet is 400 wide and the margin 30, so the right band runs from x 370 to 400 and holds
    // 385. In the same way the bottom band begins at y 270.
    QTest::newRow("band, right") << 30.0 << QPoint(385, 150) << blue;
    QTest::newRow("band, bottom") << 30.0 << QPoint(200, 290) << blue;
    QTest::newRow("content") << 30.0 << QPoint(200, 150) << QColor(Qt::transparent);
    QTest::newRow("content's corner") << 30.0 << QPoint(31, 31) << QColor(Qt::transparent);
    QTest::newRow("margins 0: no band") << 0.0 << QPoint(5, 5) << QColor(Qt::transparent);
}

void TestZMapGrid::marginBand()
{
    QFETCH(double, margin);
    QFETCH(QPoint, point);
    QFETCH(QColor, color);

    auto map = makeMap(kExtent, margin);
    map->setMarginColor(QColor(0, 0, 255));
    // On a transparent ground a pixel that nothing painted keeps alpha 0. The content rows thus
    // show that the decoration leaves the map's area open instead of covering it with some colour.
    // The alpha is part of the rgba() comparison below.
    const QImage image = renderMapDecoration(map->mapDecoration(), Qt::transparent);
    QCOMPARE(image.size(), QSize(400, 300));
    QCOMPARE(image.pixelColor(point).rgba(), color.rgba());
}

void TestZMapGrid::kilometreLines_data()
{
    QTest::addColumn<double>("interval");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QList<int>>("rows");

    // Lines at the multiples of the interval: x 501000 at column 130, y 3999000 at row 130.
    QTest::newRow("1000") << 1000.0 << QList<int> { 130, 230, 330 } << QList<int> { 130, 230 };
    // At 10 projected units to a pixel, 500 units are 50 pixels, so the first line inside, x
    // 500500, lies at 30 + 50 = 80. The rows end at 230, as 280 would be below the content's edge
    // at 270.
    QTest::newRow("500") << 500.0 << QList<int> { 80, 130, 180, 230, 280, 330 }
                         << QList<int> { 80, 130, 180, 230 };
    QTest::newRow("not above 0 counts as 1000")
        << -5.0 << QList<int> { 130, 230, 330 } << QList<int> { 130, 230 };
    QTest::newRow("no multiple of the power of ten inside")
        << 1e7 << QList<int> {} << QList<int> {};
}

void TestZMapGrid::kilometreLines()
{
    QFETCH(double, interval);
    QFETCH(QList<int>, columns);
    QFETCH(QList<int>, rows);

    auto map = makeMap(kExtent);
    auto *grid = new ZMapGrid(map.get(), kKilometer);
    grid->setXInterval(interval);
    grid->setYInterval(interval);
    // Three pixels give each line a middle that darkRuns can find. Labels are off so that lines
    // are the only thing the grid itself adds.
    grid->setLineWidth(3);
    grid->setShowLabel(false);
    map->mapDecoration()->appendMapGrid(grid);
    const QImage image = renderMapDecoration(map->mapDecoration());
    // Along a row and a column of the content clear of the other direction's lines.
    const QList<int> shownColumns = darkRuns(image, 145, 34, 366);
    QVERIFY2(runsAt(shownColumns, columns), qPrintable(text(shownColumns)));
    // The scan keeps 4 pixels away from the content's edges at 30 and 270. A line on the edge
    // itself, such as y 4000000 at 30, is therefore not among the expected places. The column scan
    // does the same between 30 and 370.
    const QList<int> shownRows = darkRuns(image, 155, 34, 266, true);
    QVERIFY2(runsAt(shownRows, rows), qPrintable(text(shownRows)));
}

void TestZMapGrid::kilometreLabels_data()
{
    QTest::addColumn<QRectF>("extent");
    QTest::addColumn<double>("interval");
    // The graticule's interval in degrees; 0 for none.
    QTest::addColumn<double>("graticule");
    // Whether every line keeps both of its labels.
    QTest::addColumn<bool>("allLabelled");

    // The sheet's map area is 520 x 420: extents of that shape, north up.
    const auto extent = [](double x, double y, double width) {
        // The height follows from the width by 420 / 520, so one unit is equally long in both
        // directions: a width of 8000 gives about -6461.5. It is negative because the projected y
        // falls down the sheet.
        return QRectF(x, y, width, -width * 420 / 520);
    };
    // With 8000 metres on 520 pixels a kilometre takes 65 pixels, which leaves room for each
    // label. 500 metres take 32.5 and 100 metres 6.5, too little for that, so those rows expect
    // labels to be left out.
    QTest::newRow("1 km on 8 km") << extent(409500, 4380500, 8000) << 1000.0 << 0.0 << true;
    QTest::newRow("500 m on 8 km: half kilometres")
        << extent(409500, 4380500, 8000) << 500.0 << 0.0 << false;
    QTest::newRow("10 km on 100 km with a graticule")
        << extent(350000, 4420000, 100000) << 10000.0 << 0.25 << false;
    QTest::newRow("100 m on 8 km: crowded")
        << extent(409500, 4380500, 8000) << 100.0 << 0.0 << false;
    QTest::newRow("2 km on 64 km with a graticule")
        << extent(403500, 4399000, 64000) << 2000.0 << 0.02 << false;
}

// Kilometre labels read in kilometres with their leading digits apart, stay inside the sheet,
// and a label that would overlap another or a graticule label is left out; the drawn ink lies
// in the label boxes, each box holds ink, and no two boxes meet.
void TestZMapGrid::kilometreLabels()
{
    QFETCH(QRectF, extent);
    QFETCH(double, interval);
    QFETCH(double, graticule);
    QFETCH(bool, allLabelled);

    auto map = std::make_unique<ZMapStage>();
    map->setSize(QSizeF(600, 500));
    map->setMapMargin(40);
    map->setMarginColor(Qt::white);
    map->setSpatialReference(ZTestGeo::epsgWkt(32633));
    map->setSpatialPosition(extent);
    ZMapDecoration *decoration = map->mapDecoration();
    if (graticule > 0) {
        auto *lines = new ZMapGrid(map.get(), kGraticule);
        lines->setXInterval(graticule);
        lines->setYInterval(graticule);
        // Without lines, the dark pixels in the band come from labels, which the last loop of the
        // test relies on.
        lines->setShowLine(false);
        lines->setLabelFontFamily(QStringLiteral("Sans"));
        decoration->appendMapGrid(lines);
    }
    auto *grid = new ZMapGrid(map.get(), kKilometer);
    grid->setXInterval(interval);
    grid->setYInterval(interval);
    grid->setShowLine(false);
    grid->setLabelFontFamily(QStringLiteral("Sans"));
    decoration->appendMapGrid(grid);
    const QImage image = renderMapDecoration(decoration);
    const QRectF content = decoration->gridBBX();

    // The labels as drawn on a picture like the rendered one, clear of the graticule's.
    QImage device(image.size(), image.format());
    QPainter painter(&device);
    // The picture above serves for measuring text at the rendered image's size and format. Its
    // pixels are neither filled nor looked at.
    QList<QRectF> reserved;
    for (ZMapGrid *each : decoration->mapGrids())
        reserved += each->labelAreas(&painter, map.get(), content);
    painter.end();
    // The loop asks the kilometre grid for its areas too, and that grid must give none. Otherwise
    // the list would not be empty without a graticule, and the labels would have to avoid their
    // own places.
    QCOMPARE(reserved.isEmpty(), graticule == 0);
    const QList<ZKilometerLabel> labels =
        grid->kilometerLabels(map.get(), content, &device, reserved);
    QVERIFY(!labels.isEmpty());

    // The lines are counted here apart from the grid's code. ceil() gives the first multiple
    // inside the extent: 409500 / 1000 is 409.5, so the count starts at 410000.
    int verticalLines = 0;
    int horizontalLines = 0;
    for (double v = std::ceil(extent.left() / interval) * interval; v <= extent.right();
         v += interval)
        ++verticalLines;
    // The height is negative, so top() is the northern edge and the sum the southern one. Rows are
    // counted upward from the smaller value.
    const double south = extent.top() + extent.height();
    for (double v = std::ceil(south / interval) * interval; v <= extent.top(); v += interval)
        ++horizontalLines;
    // In the first row the verticals are 410000 to 417000, which is 8, and the horizontals 4375000
    // to 4380000, which is 6. A label at both ends of each makes 2 * (8 + 6) = 28.
    if (allLabelled)
        QCOMPARE(labels.size(), 2 * (verticalLines + horizontalLines));
    else
        QVERIFY2(labels.size() < 2 * (verticalLines + horizontalLines),
                 qPrintable(QString::number(labels.size())));

    const QRectF sheet(0, 0, 600, 500);
    const double gap = grid->labelHeight() / 4;
    for (int i = 0; i < labels.size(); ++i) {
        const ZKilometerLabel &label = labels.at(i);
        const QString text = label.lead + label.main;
        const QString where =
            QStringLiteral("%1 (%2 %3)").arg(text).arg(label.ink.x()).arg(label.ink.y());
        // Kilometres, the whole ones but the last two digits apart: "4380" as "43" and "80".
        QVERIFY2(near(text.toDouble() * 1000, label.value, 1e-6), qPrintable(where));
        // main holds the last two digits of the whole kilometres and any decimals, lead what comes
        // before. 4380.5 splits into "43" and "80.5", where the part before the point has two
        // digits. Below 10 kilometres there is just one, hence the min().
        QCOMPARE(label.main.section(QLatin1Char('.'), 0, 0).size(),
                 std::min(2, int(text.section(QLatin1Char('.'), 0, 0).size())));
        if (interval >= 1000)
            QVERIFY2(!text.contains(QLatin1Char('.')), qPrintable(where));
        QVERIFY2(sheet.contains(label.ink), qPrintable(where));
        QVERIFY2(!label.ink.intersects(content), qPrintable(where));
        // Widening one of the two boxes by the gap is enough to demand that distance between them.
        // Inner pairs are taken with j below i, so each pair is checked once.
        for (const QRectF &other : reserved)
            QVERIFY2(!label.ink.adjusted(-gap, -gap, gap, gap).intersects(other),
                     qPrintable(where));
        for (int j = 0; j < i; ++j)
            QVERIFY2(!label.ink.adjusted(-gap, -gap, gap, gap).intersects(labels.at(j).ink),
                     qPrintable(where + QStringLiteral(" meets ") + labels.at(j).lead +
                                labels.at(j).main));
        // The box holds the drawn text.
        QVERIFY2(darkPixels(image, label.ink.toAlignedRect()) > 0, qPrintable(where));
    }
    // Every n-th line is labelled, n the same along each direction and counted from 0, with
    // the same lines at both ends.
    for (bool vertical : { true, false }) {
        QMap<double, int> ends;
        for (const ZKilometerLabel &label : labels) {
            if (label.vertical == vertical) {
                QVERIFY(std::abs(label.value / interval - std::round(label.value / interval)) <
                        1e-9);
                // The value is the key, so the labels at the two ends of a line have to carry
                // exactly the same double. A rounding difference between them would show as two
                // lines with one label each.
                ends[label.value] += 1;
            }
        }
        // QMap returns its keys in ascending order, which makes the differences below positive and
        // the first two values neighbours.
        const QList<double> values = ends.keys();
        for (double v : values)
            QVERIFY2(ends.value(v) == 2, qPrintable(QString::number(v)));
        if (values.size() < 2)
            continue;
        const double step = values.at(1) - values.at(0);
        // A distance may also be a multiple of the step, since a label can give way to a graticule
        // label. 410000, 412000 and 416000 pass with a step of 2000, as 4000 leaves no remainder.
        for (int i = 1; i < values.size(); ++i)
            QVERIFY(std::abs(values.at(i) - values.at(i - 1) - step) < 1e-6 ||
                    std::abs(std::fmod(values.at(i) - values.at(i - 1), step)) < 1e-6);
        // Counting from 0 means that the values are multiples of the step. 410000 and 412000 pass,
        // as 410000 / 2000 is 205, but 411000 and 413000 would give 205.5 and fail.
        for (double v : values)
            QVERIFY2(std::abs(v / step - std::round(v / step)) < 1e-9,
                     qPrintable(QString::number(v)));
    }
    // No ink outside the boxes of the labels: in the band, every dark pixel lies in a box.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (content.adjusted(1, 1, -1, -1).contains(QPointF(x + 0.5, y + 0.5)) ||
                !isDark(image, x, y))
                continue;
            const QPointF p(x + 0.5, y + 0.5);
            // The box is widened by one pixel, as smoothed glyph edges and rounding can put ink
            // slightly outside the measured rectangle.
            const auto inBox = [&p](const QRectF &box) {
                return box.adjusted(-1, -1, 1, 1).contains(p);
            };
            const bool boxed =
                std::any_of(labels.cbegin(), labels.cend(),
                            [&](const ZKilometerLabel &l) { return inBox(l.ink); }) ||
                std::any_of(reserved.cbegin(), reserved.cend(), inBox);
            QVERIFY2(boxed,
                     qPrintable(QStringLiteral("ink at %1, %2 outside every label").arg(x).arg(y)));
        }
    }
}

void TestZMapGrid::kilometreOnlyInMetres_data()
{
    QTest::addColumn<int>("epsg");
    QTest::addColumn<bool>("shown");

    QTest::newRow("UTM zone 33N, metres") << 32633 << true;
    QTest::newRow("WGS 84, degrees") << 4326 << false;
    QTest::newRow("projected in US feet") << 2227 << false;
    QTest::newRow("no reference") << 0 << false;
}

// A kilometre grid marks kilometres only where the map has them: on any other sheet it draws
// no line and no label, and its intervals stay as set, while its border still shows.
void TestZMapGrid::kilometreOnlyInMetres()
{
    QFETCH(int, epsg);
    QFETCH(bool, shown);

    auto map = makeMap(kExtent);
    const QString wkt = epsg > 0 ? ZTestGeo::epsgWkt(epsg) : QString();
    // A reference that could not be found would come back empty and count as no reference. The
    // rows expecting no grid would then pass without testing their system, so this is checked
    // first. 0 is the mark for the row without one.
    QVERIFY(epsg == 0 || !wkt.isEmpty());
    map->setSpatialReference(wkt);
    QCOMPARE(ZMapGrid::kilometerGridAllowed(map.get()), shown);
    auto *grid = new ZMapGrid(map.get(), kKilometer);
    // An interval of 1 is a tenth of a pixel on this extent. It lets the last check show that
    // neither the dense drawing nor the refusal to draw writes another interval back.
    grid->setXInterval(1);
    grid->setMapBorderType(1);
    map->mapDecoration()->appendMapGrid(grid);
    const QImage image = renderMapDecoration(map->mapDecoration());

    // The content and its band, clear of the border along the sheet's edge.
    const int drawn = darkPixels(image, QRect(3, 3, 394, 294));
    QVERIFY2(shown ? drawn > 0 : drawn == 0, qPrintable(QString::number(drawn)));
    QVERIFY(isDark(image, 0, 150) && isDark(image, 200, 299));
    // Drawing never changes the interval the grid was given.
    QCOMPARE(grid->xInterval(), 1.0);
}

void TestZMapGrid::indexGridPixels()
{
    auto map = makeMap(kExtent);
    auto *grid = new ZMapGrid(map.get(), kIndexGrid);
    grid->setXInterval(3);
    grid->setYInterval(2);
    grid->setLineWidth(3);
    grid->setLabelFontFamily(QStringLiteral("Sans"));
    map->mapDecoration()->appendMapGrid(grid);
    const QImage image = renderMapDecoration(map->mapDecoration());

    // Columns 113 wide from x 30; the last ends on the right edge 370. Rows 120 high.
    const QList<int> boundaries = darkRuns(image, 100, 25, 375);
    // The width 340 does not divide by 3. Columns of 113 put the inner boundaries at 143 and 256,
    // and the last one has to lie on the edge at 370 and not at 30 + 3 * 113 = 369.
    QVERIFY2(runsAt(boundaries, { 30, 143, 256, 370 }), qPrintable(text(boundaries)));
    // The row boundary.
    QVERIFY(isDark(image, 200, 150));
    // The inner column boundaries cross the top and bottom bands.
    QVERIFY(darkNear(image, 143, 15) && darkNear(image, 256, 285));
    // The counter-check: x 120 is inside the first column, between its label around 86 and its
    // boundary at 143, so the top band has to be light there.
    QVERIFY(!darkNear(image, 120, 15));
    // Ink of the labels A, B, C above and below their columns, 1 and 2 beside the rows.
    for (int cx : { 86, 199, 313 }) {
        // The places are the middles of the columns: (30 + 143) / 2 is 86, (143 + 256) / 2 is 199
        // and (256 + 370) / 2 is 313. The boxes stay within the bands, so lines in the content
        // cannot pass for a label.
        QVERIFY2(darkPixels(image, QRect(cx - 12, 6, 24, 19)) > 0, qPrintable(QString::number(cx)));
        QVERIFY2(darkPixels(image, QRect(cx - 12, 276, 24, 18)) > 0,
                 qPrintable(QString::number(cx)));
    }
    // Two rows of 120 from y 30 have their middles at 90 and 210. The boxes cover x 3 to 27 and
    // 373 to 397, inside the left and right bands.
    for (int cy : { 90, 210 }) {
        QVERIFY(darkPixels(image, QRect(3, cy - 10, 24, 20)) > 0);
        QVERIFY(darkPixels(image, QRect(373, cy - 10, 24, 20)) > 0);
    }
    QCOMPARE(grid->xInterval(), 3.0);
}

void TestZMapGrid::strokeStyles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("penStyle");
    QTest::addColumn<QVector<qreal>>("pattern");
    // How much of a kilometre line shows: 0 nothing, 1 a part, 2 all of it.
    QTest::addColumn<int>("coverage");

    QTest::newRow("0") << 0 << 0 << QVector<qreal>() << 0;
    QTest::newRow("1") << 1 << 1 << QVector<qreal>() << 2;
    // From 0 to 5 the stroke style has the same number as the Qt::PenStyle it gives, so the
    // expected pen style is the number itself.
    for (int style = 2; style <= 5; ++style)
        QTest::addRow("%d", style) << style << style << QVector<qreal>() << 1;
    // Qt measures dash patterns in pen widths. These styles have a dash of almost no length
    // followed by a gap of style - 5, which is 2 for style 7 and 5 for style 10.
    for (int style = 7; style <= 10; ++style)
        QTest::addRow("%d", style)
            << style << int(Qt::CustomDashLine) << QVector<qreal> { 0.0001, qreal(style - 5) } << 1;
    // 6 is the number of Qt::CustomDashLine, so it cannot be handed on like 0 to 5: it gives a
    // solid line, as do numbers outside the known range such as 11 and -1.
    QTest::newRow("6") << 6 << int(Qt::SolidLine) << QVector<qreal>() << 2;
    QTest::newRow("11") << 11 << int(Qt::SolidLine) << QVector<qreal>() << 2;
    QTest::newRow("-1") << -1 << int(Qt::SolidLine) << QVector<qreal>() << 2;
}

void TestZMapGrid::strokeStyles()
{
    QFETCH(int, style);
    QFETCH(int, penStyle);
    QFETCH(QVector<qreal>, pattern);
    QFETCH(int, coverage);

    ZMapGrid grid;
    grid.setStrokeStyle(style);
    grid.setLineColor(QStringLiteral("red"));
    // The stored width may be any number, but the pen is limited to kMaxStyleSize. The limit
    // belongs in linePen(), where the value is used for painting.
    grid.setLineWidth(1e9);
    const QPen pen = grid.linePen();
    QCOMPARE(int(pen.style()), penStyle);
    if (!pattern.isEmpty())
        QCOMPARE(pen.dashPattern(), pattern);
    QCOMPARE(pen.color(), QColor(Qt::red));
    QCOMPARE(pen.widthF(), ZMapGrid::kMaxStyleSize);

    // The kilometre line at x 130, between the horizontal lines at y 70 and 170.
    auto map = makeMap(kExtent);
    auto *drawn = new ZMapGrid(map.get(), kKilometer);
    drawn->setStrokeStyle(style);
    drawn->setLineWidth(3);
    drawn->setShowLabel(false);
    map->mapDecoration()->appendMapGrid(drawn);
    const QImage image = renderMapDecoration(map->mapDecoration());
    int dark = 0;
    for (int y = 75; y <= 165; ++y)
        dark += isDark(image, 130, y) ? 1 : 0;
    // Both ends count, which makes 91 pixels. A broken line has to stay below 91 * 9 / 10 = 81
    // dark ones, a solid one needs all 91.
    const int length = 165 - 75 + 1;
    switch (coverage) {
    case 0:
        QCOMPARE(dark, 0);
        break;
    case 1:
        QVERIFY2(dark > 0 && dark < length * 9 / 10, qPrintable(QString::number(dark)));
        break;
    default:
        QCOMPARE(dark, length);
    }
}

void TestZMapGrid::columnLetters_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("letters");

    QTest::newRow("0") << 0 << "A";
    QTest::newRow("2") << 2 << "C";
    QTest::newRow("25") << 25 << "Z";
    // The letters have no sign for zero: after Z at 25 comes AA and not BA. AA to AZ take up 26 to
    // 51, so BA begins at 52. A negative index gives an empty text.
    QTest::newRow("26") << 26 << "AA";
    QTest::newRow("51") << 51 << "AZ";
    QTest::newRow("52") << 52 << "BA";
    QTest::newRow("-1") << -1 << "";
}

void TestZMapGrid::columnLetters()
{
    QFETCH(int, index);
    QFETCH(QString, letters);
    QCOMPARE(ZMapGrid::indexColumnLabel(index), letters);
}

void TestZMapGrid::undoSteps()
{
    // A new document starts with an empty undo stack, so the counts below belong to this test.
    QVERIFY(document().create());
    QUndoStack *stack = history().undoStack();
    auto map = makeMap(kExtent);
    ZMapDecoration *decoration = map->mapDecoration();
    const int base = stack->count();
    QCOMPARE(base, 0);

    history().addMapGrid(map.get(), kKilometer);
    QCOMPARE(stack->count(), base + 1);
    QCOMPARE(decoration->mapGrids().size(), 1);
    ZMapGrid *added = decoration->mapGrids().first();
    QCOMPARE(added->xInterval(), 1000.0);
    history().undo();
    QVERIFY(decoration->mapGrids().isEmpty());
    history().redo();
    // Redo has to bring back the same object and not an equal copy. Later commands, like the
    // change of colour below, keep working on this grid, and so does the pointer added.
    QCOMPARE(decoration->mapGrids(), (QList<ZMapGrid *> { added }));

    history().modifyItemAttribute(added, QStringLiteral("lineColor"), QStringLiteral("red"));
    QCOMPARE(stack->count(), base + 2);
    QCOMPARE(added->lineColor(), QStringLiteral("red"));
    history().undo();
    QCOMPARE(added->lineColor(), QStringLiteral("black"));
    history().redo();
    QCOMPARE(added->lineColor(), QStringLiteral("red"));

    history().addMapGrid(map.get(), kIndexGrid);
    history().addMapGrid(map.get(), kGraticule);
    const QList<ZMapGrid *> three = decoration->mapGrids();
    QCOMPARE(three.size(), 3);
    // The middle grid is taken so that undo has to restore its place too. Appending it at the end
    // would give the same grids in another order and fail the comparison with three.
    history().removeMapGrid(map.get(), three.at(1));
    QCOMPARE(decoration->mapGrids(), (QList<ZMapGrid *> { three.at(0), three.at(2) }));
    history().undo();
    QCOMPARE(decoration->mapGrids(), three);
    // The removal was one step: the next undo takes back the graticule's addition.
    history().undo();
    QCOMPARE(decoration->mapGrids(), three.mid(0, 2));

    // The commands hold grids of this map; they go with the document.
    document().close();
    map.reset();
}

void TestZMapGrid::hostileGrids_data()
{
    QTest::addColumn<QByteArray>("gridJson");
    QTest::addColumn<QRectF>("extent");
    // The most lines the grid may draw.
    QTest::addColumn<int>("maxLines");

    // The edges at -1e308 and 7e307 and the size of 1.7e308 are still finite, as the largest
    // double is about 1.8e308. Doubling the size already gives infinity, so careless arithmetic on
    // this extent shows up.
    const QRectF huge(-1e308, 1e308, 1.7e308, -1.7e308);
    QTest::newRow("kilometre, 1e308")
        << QByteArray(R"({"gridType":"Kilometer","xInterval":1e308,"yInterval":1e308})") << kExtent
        << 0;
    // A negative interval counts as 1000. With lines on the edge included, that is x 500000 to
    // 503000 and y 3998000 to 4000000, so 4 + 3 = 7.
    QTest::newRow("kilometre, -1e308")
        << QByteArray(R"({"gridType":"Kilometer","xInterval":-1e308,"yInterval":-1e308})")
        << kExtent << 7;
    // At 1e15 neighbouring doubles are 0.125 apart, so adding 1e-300 does not change the value. A
    // loop stepping by the interval would never reach its end.
    QTest::newRow("kilometre, 1e-300 on a zero-width extent at 1e15")
        << QByteArray(R"({"gridType":"Kilometer","xInterval":1e-300,"yInterval":1e-300})")
        << QRectF(1e15, 1e15, 0, 0) << 2;
    QTest::newRow("kilometre, extent near the double range")
        << QByteArray(R"({"gridType":"Kilometer","xInterval":1,"yInterval":1})") << huge << 0;
    QTest::newRow("kilometre, 1e-300 on a wide extent")
        << QByteArray(R"({"gridType":"Kilometer","xInterval":1e-300,"yInterval":1e-300})")
        << QRectF(-1e300, 1e300, 2e300, -2e300) << 2000;
    QTest::newRow("kilometre, huge width and font")
        << QByteArray(R"({"gridType":"Kilometer","lineWidth":1e300,"labelFontSize":1e300,)"
                      R"("strokeStyle":2147483647})")
        << kExtent << 2 * (ZMapGrid::kMaxLabelledLines + 1);
    QTest::newRow("index, 1e308 and -1e308")
        << QByteArray(R"({"gridType":"IndexGrid","xInterval":1e308,"yInterval":-1e308})") << kExtent
        << 14;
    QTest::newRow("index, huge font, negative width")
        << QByteArray(R"({"gridType":"IndexGrid","labelFontSize":1e300,"lineWidth":-1e300,)"
                      R"("xInterval":50,"yInterval":50})")
        << huge << 293;
    QTest::newRow("wrong types")
        << QByteArray(R"({"gridType":["Kilometer"],"xInterval":"wide","yInterval":{},)"
                      R"("lineWidth":"thick","showLine":"yes","strokeStyle":null,)"
                      R"("mapBorderType":"x","lineColor":5})")
        << kExtent << 0;
    QTest::newRow("kilometre, string intervals")
        << QByteArray(R"({"gridType":"Kilometer","xInterval":"1e-300","yInterval":"nan"})")
        << kExtent << 104;
}

void TestZMapGrid::hostileGrids()
{
    QFETCH(QByteArray, gridJson);
    QFETCH(QRectF, extent);
    QFETCH(int, maxLines);

    auto map = makeMap(extent);
    const QJsonObject grid = QJsonDocument::fromJson(gridJson).object();
    // Text that does not parse gives an empty object, and the test would then run on a grid of
    // defaults. This catches a typing error in a row.
    QVERIFY(!grid.isEmpty());
    QJsonObject json { { QStringLiteral("grids"), QJsonArray { grid } } };
    QVERIFY(map->mapDecoration()->onSerialize(json, true));
    QCOMPARE(map->mapDecoration()->mapGrids().size(), 1);
    const QImage image = renderMapDecoration(map->mapDecoration());
    QCOMPARE(image.size(), QSize(400, 300));
    // The image above proves that real painting ends, this device how much was asked for. Lines
    // are counted as they are requested, including those that would fall on one pixel.
    LineCounter counter;
    QPainter painter(&counter);
    map->mapDecoration()->draw(&painter);
    painter.end();
    QVERIFY2(counter.lines() <= maxLines, qPrintable(QString::number(counter.lines())));
    // Not-a-number and infinite intervals, which a script may set, draw with the fallback.
    ZMapGrid *loaded = map->mapDecoration()->mapGrids().first();
    for (double interval :
         { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
           -std::numeric_limits<double>::infinity() }) {
        // JSON has no way to write these numbers, so they are set directly on the loaded grid. NaN
        // compares unequal even to itself, and tests such as "not above 0" give false for it, so
        // it needs a fallback of its own.
        loaded->setXInterval(interval);
        loaded->setYInterval(interval);
        // A counter for each interval, hiding the outer one, so that the limit applies to one
        // drawing and not to the sum of them.
        LineCounter counter;
        QPainter painter(&counter);
        map->mapDecoration()->draw(&painter);
        painter.end();
        // At most kMaxLines lines per direction, and the few of the index grid's frame.
        QVERIFY2(counter.lines() <= 2 * ZMapGrid::kMaxLines + 10,
                 qPrintable(QString::number(counter.lines())));
    }
}

ZEKRA_TEST_MAIN(TestZMapGrid)
#include "tst_zmapgrid.moc"
