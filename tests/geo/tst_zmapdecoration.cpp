// The map decoration on the page-view fixture: the margin band it paints over the map's
// symbols, checked by the pixels of a window grab; its place in the scene as the designer's
// current stage changes; its painted part following the view and the map; its grid list.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapGrid.h"
#include "geo/MapStage/ZMapStage.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QPointer>
#include <QQuickView>
#include <QSignalSpy>

namespace {

const QColor kBand(0, 128, 255);
const QColor kContent(255, 0, 0);

} // namespace

class TestZMapDecoration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void bandCoversTheMapsSymbols_data();
    void bandCoversTheMapsSymbols();
    void leavesTheSceneWhileTheMapIsEdited();
    void paintedPartFollowsTheZoomedView_data();
    void paintedPartFollowsTheZoomedView();
    void paintedPartFollowsAMovedMap();
    void clearMapGrid();
    void deletedWithItsStageOutOfTheScene();

private:
    // A 400 x 300 map at (100, 100) of the main stage with margins margin in the band colour,
    // filled whole with a red symbol of its own.
    ZMapStage *addMap(double margin);
    // The colour the window shows at point of map.
    QColor shownAt(ZMapStage *map, const QPointF &point);

    ZPageViewFixture m_fixture;
    QPointer<ZSymbol> m_mapSymbol;
};

void TestZMapDecoration::initTestCase()
{
    QVERIFY(m_fixture.start());
}

void TestZMapDecoration::cleanupTestCase()
{
    m_fixture.stop();
}

void TestZMapDecoration::init()
{
    QVERIFY(m_fixture.setUpPage());
}

void TestZMapDecoration::cleanup()
{
    m_fixture.tearDownPage();
}

ZMapStage *TestZMapDecoration::addMap(double margin)
{
    auto *map = new ZMapStage();
    map->setSize(QSizeF(400, 300));
    map->setMapMargin(margin);
    map->setMarginColor(kBand);
    map->setSpatialPosition(QRectF(500000, 4000000, 8000, -6000));
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(map, true);
    symbol->setPosition(QPointF(100, 100));
    symbol->setZ(m_fixture.stage()->topLayerZ());
    m_fixture.stage()->appendSymbol(symbol);
    m_fixture.addRectangle(QRectF(0, 0, 400, 300), kContent, QPen(Qt::NoPen), QString(), map);
    m_mapSymbol = symbol;
    return map;
}

QColor TestZMapDecoration::shownAt(ZMapStage *map, const QPointF &point)
{
    const QImage frame = m_fixture.grabWindow();
    const QPoint at = ZPageViewFixture::toWindow(map, point);
    return frame.pixelColor(at);
}

void TestZMapDecoration::bandCoversTheMapsSymbols_data()
{
    QTest::addColumn<double>("margin");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QColor>("color");

    QTest::newRow("band, top left") << 30.0 << QPointF(10, 10) << kBand;
    QTest::newRow("band, right edge") << 30.0 << QPointF(390, 150) << kBand;
    QTest::newRow("band, bottom edge") << 30.0 << QPointF(200, 290) << kBand;
    QTest::newRow("content") << 30.0 << QPointF(200, 150) << kContent;
    QTest::newRow("content's corner") << 30.0 << QPointF(32, 32) << kContent;
    QTest::newRow("margins 0: no band") << 0.0 << QPointF(5, 5) << kContent;
}

void TestZMapDecoration::bandCoversTheMapsSymbols()
{
    QFETCH(double, margin);
    QFETCH(QPointF, point);
    QFETCH(QColor, color);

    ZMapStage *map = addMap(margin);
    QCOMPARE(designer().currentStage(), m_fixture.stage());
    QCOMPARE(map->mapDecoration()->parentItem(), static_cast<QQuickItem *>(map));
    const QColor shown = shownAt(map, point);
    QVERIFY2(ZTestCompare::nearOpaque(shown, color, 2), qPrintable(shown.name()));
}

void TestZMapDecoration::leavesTheSceneWhileTheMapIsEdited()
{
    ZMapStage *map = addMap(30);
    ZMapDecoration *decoration = map->mapDecoration();

    designer().setDesignPage(map);
    QCOMPARE(designer().currentStage(), static_cast<ZStage *>(map));
    QCOMPARE(decoration->parentItem(), static_cast<QQuickItem *>(nullptr));
    // The map's own symbol shows in the band.
    QVERIFY(ZTestCompare::nearOpaque(shownAt(map, QPointF(10, 10)), kContent, 2));
    m_fixture.saveScreenshot(QStringLiteral("map_decoration_edited"));

    // Back on the main stage the band returns; a change of margins while the map was edited
    // shows too.
    designer().setDesignPage(nullptr);
    QCOMPARE(decoration->parentItem(), static_cast<QQuickItem *>(nullptr));
    designer().setDesignPage(m_fixture.stage());
    QCOMPARE(decoration->parentItem(), static_cast<QQuickItem *>(map));
    QVERIFY(ZTestCompare::nearOpaque(shownAt(map, QPointF(10, 10)), kBand, 2));
    map->setMapMargin(50);
    QVERIFY(ZTestCompare::nearOpaque(shownAt(map, QPointF(45, 150)), kBand, 2));
    QVERIFY(ZTestCompare::nearOpaque(shownAt(map, QPointF(55, 150)), kContent, 2));
    m_fixture.saveScreenshot(QStringLiteral("map_decoration_band"));
}

void TestZMapDecoration::paintedPartFollowsTheZoomedView_data()
{
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<QRectF>("part");
    QTest::addColumn<QPointF>("band");

    // At zoom 2 the map (stage 100, 100 to 500, 400) lies at view 200 + offset on, 800 x 600
    // large; the view is 1000 x 800. The painted part is the visible part in map units.
    // band is a point of the band in view.
    QTest::newRow("whole map") << QPointF(-100, -100) << QRectF(0, 0, 400, 300)
                               << QPointF(380, 150);
    QTest::newRow("right and bottom cut")
        << QPointF(300, 200) << QRectF(0, 0, 250, 200) << QPointF(10, 150);
    QTest::newRow("left and top cut")
        << QPointF(-300, -300) << QRectF(50, 50, 350, 250) << QPointF(380, 150);
}

void TestZMapDecoration::paintedPartFollowsTheZoomedView()
{
    QFETCH(QPointF, offset);
    QFETCH(QRectF, part);
    QFETCH(QPointF, band);

    ZMapStage *map = addMap(30);
    m_fixture.showPage(2, offset);
    QCOMPARE(explorer()->pageZoomRatio(), 2.0);
    ZMapDecoration::ZMdPaint2D *painter = map->mapDecoration()->painterItem();
    QVERIFY(ZTestCompare::near(painter->position(), part.topLeft(), 1e-6));
    // Drawn at the view's resolution: twice the part's size, shown at half scale.
    QVERIFY(ZTestCompare::near(painter->width(), part.width() * 2, 1e-6));
    QVERIFY(ZTestCompare::near(painter->height(), part.height() * 2, 1e-6));
    QVERIFY(ZTestCompare::near(painter->scale(), 0.5, 1e-9));
    QVERIFY(ZTestCompare::near(painter->contentsScale(), 2.0, 1e-9));

    // The band and the content show where they are, in the painted part.
    QVERIFY(ZTestCompare::nearOpaque(shownAt(map, band), kBand, 2));
    QVERIFY(ZTestCompare::nearOpaque(shownAt(map, QPointF(200, 150)), kContent, 2));
}

void TestZMapDecoration::paintedPartFollowsAMovedMap()
{
    // Only the left part of the map is in view; then the map moves into view without a change
    // of the view.
    ZMapStage *map = addMap(30);
    m_fixture.showPage(2, QPointF(300, 200));
    ZMapDecoration::ZMdPaint2D *painter = map->mapDecoration()->painterItem();
    QVERIFY(ZTestCompare::near(painter->width(), 500, 1e-6));
    m_mapSymbol->setPosition(QPointF(-50, -50));
    QVERIFY(m_fixture.renderFrame());
    QVERIFY(ZTestCompare::near(painter->width(), 800, 1e-6));
    QVERIFY(ZTestCompare::nearOpaque(shownAt(map, QPointF(390, 290)), kBand, 2));
}

void TestZMapDecoration::clearMapGrid()
{
    ZMapStage map;
    ZMapDecoration *decoration = map.mapDecoration();
    QPointer<ZMapGrid> kept = new ZMapGrid(&map, QStringLiteral("Kilometer"));
    decoration->appendMapGrid(kept);
    decoration->appendMapGrid(new ZMapGrid(&map, QStringLiteral("Graticule")));
    QSignalSpy changed(decoration, &ZMapDecoration::mapGridChanged);

    // Taken out without deletion, the grids go to the caller.
    const QList<ZMapGrid *> grids = decoration->mapGrids();
    decoration->clearMapGrid(false);
    QCOMPARE(changed.count(), 1);
    QVERIFY(decoration->mapGrids().isEmpty());
    QVERIFY(!kept.isNull());

    // With deletion they are gone.
    decoration->appendMapGrid(grids.at(0));
    decoration->appendMapGrid(grids.at(1));
    changed.clear();
    decoration->clearMapGrid(true);
    QCOMPARE(changed.count(), 1);
    QVERIFY(kept.isNull());
}

void TestZMapDecoration::deletedWithItsStageOutOfTheScene()
{
    // Out of the scene the decoration is still the stage's: deleting the stage deletes it and
    // its grids once.
    ZMapStage *map = addMap(30);
    QPointer<ZMapDecoration> decoration = map->mapDecoration();
    QPointer<ZMapGrid> grid = new ZMapGrid(map, QStringLiteral("Kilometer"));
    decoration->appendMapGrid(grid);
    designer().setDesignPage(nullptr);
    QCOMPARE(decoration->parentItem(), static_cast<QQuickItem *>(nullptr));
    m_fixture.stage()->removeSymbol(m_mapSymbol, true);
    QVERIFY(decoration.isNull());
    QVERIFY(grid.isNull());
}

ZEKRA_TEST_MAIN(TestZMapDecoration)
#include "tst_zmapdecoration.moc"
