// The map editor tool on the page view, driven through the window: with a map symbol entered,
// a drag pans the map and is one undo step, the wheel zooms about the pointer inside the map
// area (turns close together are one undo step), a double click outside the map area or
// Escape ends the map editing, and without a map stage the selection tool takes over.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "geo/MapStage/ZMapStage.h"
#include "geo/ZMapEditor.h"
#include "runtime/Globals.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickView>
#include <QWheelEvent>

using ZTestCompare::near;

namespace {

const char *const kUtm33North =
    "PROJCS[\"WGS 84 / UTM zone 33N\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS "
    "84\",6378137,298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],"
    "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],PARAMETER["
    "\"central_meridian\",15],PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\","
    "500000],PARAMETER[\"false_northing\",0],UNIT[\"metre\",1],AUTHORITY[\"EPSG\",\"32633\"]]";

// A 400 x 300 map with margins 30 (content 340 x 240), north-up, 100 m per stage unit.
const QRectF kExtent(480000, 5040000, 34000, -24000);
constexpr double kContentWidth = 340;
constexpr double kContentHeight = 240;
// The map symbol's place on the main stage.
const QPointF kMapPosition(50, 50);
// Extents and projected places are compared to a millionth of a metre.
constexpr double kProjectedTolerance = 1e-6;

} // namespace

class TestZMapEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_fixture.start());
        m_view = m_fixture.explorer();
        m_window = m_fixture.window();
    }

    void cleanupTestCase() { m_fixture.stop(); }

    void init()
    {
        QVERIFY(m_fixture.setUpPage());
        QVERIFY(history().isSaved());
        QVERIFY(!history().canUndo());
    }

    void cleanup() { m_fixture.tearDownPage(); }

    // The map is entered as a group is; the tool then shows the move cursor.
    void installsOnTheEnteredMap()
    {
        QCOMPARE(mapEditor().name(), QStringLiteral("ZMapEditor"));
        QVERIFY(mapEditor().usePaintedCanvas());
        m_view->setCursor(ZExplorer::CT_MOVE, 0.0);
        const Qt::CursorShape moveShape = m_view->cursor().shape();
        m_view->setCursor(ZExplorer::CT_SYSTEMNORMAL, 0.0);

        QVERIFY(enterMap());

        QVERIFY(mapEditor().isUsing());
        QVERIFY(designer().isInMap());
        QCOMPARE(m_view->page(), m_map.data());
        QCOMPARE(m_view->cursor().shape(), moveShape);
        QTest::mouseMove(m_window, m_fixture.toWindow(m_map, QPointF(100, 100)));
        QCOMPARE(m_view->cursor().shape(), moveShape);
    }

    // On an ordinary stage the tool hands over to the selection tool at once.
    void installingOnAnOrdinaryStageLeavesToTheSelector()
    {
        QCOMPARE(designer().currentStage(), m_fixture.stage());
        mapEditor().setIsUsing(true);
        QVERIFY(!mapEditor().isUsing());
        QVERIFY(selector().isUsing());
    }

    // A drag of (dx, dy) stage units moves the extent by -(dx * E.w / cw, dy * E.h / ch) while
    // the map's symbols keep their projected places; the release records one undo step.
    void dragPansTheMap_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPoint>("way");
        QTest::newRow("down right, zoom 1") << 1.0 << QPoint(40, 25);
        QTest::newRow("up left, zoom 2") << 2.0 << QPoint(-30, -50);
        QTest::newRow("down, zoom 0.75") << 0.75 << QPoint(0, 60);
    }

    void dragPansTheMap()
    {
        QFETCH(double, zoom);
        QFETCH(QPoint, way);
        QVERIFY(enterMap());
        m_fixture.showPage(zoom, QPointF(150, 120));
        const QRectF childStart = m_child->editorRectOnParent();
        const QRectF childProjected = m_map->stage2SpatialRect(childStart);

        const QPoint from = m_fixture.toWindow(m_map, QPointF(200, 150));
        const QPoint to = from + way;
        const QPointF moved = m_map->mapFromScene(to) - m_map->mapFromScene(from);
        const QRectF expected = kExtent.translated(-moved.x() * kExtent.width() / kContentWidth,
                                                   -moved.y() * kExtent.height() / kContentHeight);

        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(m_window, from + way / 2);
        QTest::mouseMove(m_window, to);
        // The map follows the pointer while the button is down.
        QVERIFY(near(m_map->spatialPosition(), expected, kProjectedTolerance));
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to);

        QVERIFY(near(m_map->spatialPosition(), expected, kProjectedTolerance));
        if (way.y() > 0)
            QVERIFY(m_map->spatialPosition().y() > kExtent.y());
        QVERIFY(near(m_map->stage2SpatialRect(m_child->editorRectOnParent()), childProjected,
                     kProjectedTolerance));
        QVERIFY(!history().isSaved());
        QVERIFY(mapEditor().isUsing());

        history().undo();
        QVERIFY(near(m_map->spatialPosition(), kExtent, kProjectedTolerance));
        QVERIFY(near(m_child->editorRectOnParent(), childStart, 1e-9));
        QVERIFY(!history().canUndo());
        history().redo();
        QVERIFY(near(m_map->spatialPosition(), expected, kProjectedTolerance));
    }

    // A click without move changes nothing and records nothing.
    void clickRecordsNothing()
    {
        QVERIFY(enterMap());
        const QPoint at = m_fixture.toWindow(m_map, QPointF(200, 150));
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(m_map->spatialPosition(), kExtent);
        QVERIFY(!history().canUndo());
        QVERIFY(history().isSaved());
    }

    // Two turns at one place: forward 1.1, back 0.8 about the projected point under the
    // pointer; turns stamped within 500 ms of each other are one undo step. Over the margin
    // band, or without turn, the wheel does nothing (and the page view does not zoom either).
    void wheelZoomsInsideTheContent_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("interval");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("steps");
        const QPointF inside(120, 200);
        QTest::newRow("forward, 100 ms apart") << inside << 120 << 100 << 1 / 1.21 << 1;
        QTest::newRow("forward, 500 ms apart") << inside << 120 << 500 << 1 / 1.21 << 1;
        QTest::newRow("forward, 600 ms apart") << inside << 120 << 600 << 1 / 1.21 << 2;
        QTest::newRow("back, 100 ms apart") << inside << -120 << 100 << 1.5625 << 1;
        // The end of a touchpad gesture comes as an event without turn.
        QTest::newRow("no turn") << inside << 0 << 100 << 1.0 << 0;
        QTest::newRow("left band") << QPointF(15, 150) << 120 << 100 << 1.0 << 0;
        QTest::newRow("bottom band") << QPointF(200, 290) << -120 << 100 << 1.0 << 0;
    }

    void wheelZoomsInsideTheContent()
    {
        QFETCH(QPointF, at);
        QFETCH(int, angle);
        QFETCH(int, interval);
        QFETCH(double, scale);
        QFETCH(int, steps);
        QVERIFY(enterMap());
        m_fixture.showPage(1.5, QPointF(120, 90));
        const QPoint pointer = m_fixture.toWindow(m_map, at);
        const QPointF under = m_map->stage2Spatial(m_map->mapFromScene(pointer));
        const QRectF childProjected = m_map->stage2SpatialRect(m_child->editorRectOnParent());

        turnWheel(pointer, angle, 10000);
        turnWheel(pointer, angle, 10000 + ulong(interval));

        const QRectF extent = m_map->spatialPosition();
        QVERIFY(near(extent.width(), kExtent.width() * scale, kProjectedTolerance));
        QVERIFY(near(extent.height(), kExtent.height() * scale, kProjectedTolerance));
        QVERIFY(near(m_map->stage2Spatial(m_map->mapFromScene(pointer)), under, 1e-6));
        QVERIFY(
            near(m_map->stage2SpatialRect(m_child->editorRectOnParent()), childProjected, 1e-6));
        QCOMPARE(m_view->pageZoomRatio(), 1.5);

        for (int step = 0; step < steps; ++step) {
            QVERIFY(history().canUndo());
            QVERIFY(!near(m_map->spatialPosition(), kExtent, kProjectedTolerance));
            history().undo();
        }
        QVERIFY(!history().canUndo());
        QVERIFY(near(m_map->spatialPosition(), kExtent, kProjectedTolerance));
    }

    // A double click inside the map area keeps the tool; outside it (the band or beside the
    // map) the selection tool becomes current on the map.
    void doubleClick_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("map area") << QPointF(200, 150) << false;
        QTest::newRow("band") << QPointF(200, 10) << true;
        QTest::newRow("beside the map") << QPointF(-40, 150) << true;
    }

    void doubleClick()
    {
        QFETCH(QPointF, at);
        QFETCH(bool, leaves);
        QVERIFY(enterMap());
        QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, m_fixture.toWindow(m_map, at));
        QCOMPARE(mapEditor().isUsing(), !leaves);
        QCOMPARE(selector().isUsing(), leaves);
        QCOMPARE(designer().designPage(), m_map.data());
        QCOMPARE(m_map->spatialPosition(), kExtent);
    }

    // Escape passes through the tool to the page view: the first leaves the tool, the
    // second the map. Pressed during a drag, the pan so far is kept as one undo step.
    void escapeLeavesToolThenMap()
    {
        QVERIFY(enterMap());
        const QPoint from = m_fixture.toWindow(m_map, QPointF(200, 150));
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(m_window, from + QPoint(20, 10));
        const QRectF panned = m_map->spatialPosition();
        QVERIFY(panned != kExtent);

        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(selector().isUsing());
        QCOMPARE(designer().designPage(), m_map.data());
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, from + QPoint(20, 10));
        QCOMPARE(m_map->spatialPosition(), panned);

        QTest::keyClick(m_window, Qt::Key_Escape);
        QCOMPARE(designer().designPage(), m_fixture.stage());

        history().undo();
        QVERIFY(near(m_map->spatialPosition(), kExtent, kProjectedTolerance));
        QVERIFY(!history().canUndo());
    }

    // Shutting the core down with the tool current and a drag under way is clean: the drag
    // is dropped with the document and the tool goes with the core. It stops the fixture, so
    // it runs last.
    void quitWithTheToolCurrent()
    {
        QVERIFY(enterMap());
        const QPoint from = m_fixture.toWindow(m_map, QPointF(200, 150));
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(m_window, from + QPoint(20, 10));
        QVERIFY(mapEditor().isUsing());

        m_fixture.stop();
        QVERIFY(!g_mapEditor);
        QVERIFY(!m_map);
    }

private:
    // A map symbol on the main stage with a rectangle on the map, selected and entered as
    // the user enters a group, and the map editor made current; false when a step fails.
    bool enterMap()
    {
        ZSymbol *symbol = ZSymbol::createSymbol();
        auto *map = new ZMapStage();
        map->setSize(QSizeF(400, 300));
        map->setSpatialReference(QString::fromLatin1(kUtm33North));
        map->setSpatialPosition(kExtent);
        symbol->setVisual(map, true);
        symbol->setPosition(kMapPosition);
        symbol->setZ(10);
        m_fixture.stage()->appendSymbol(symbol);
        m_map = map;
        if (map->mapContentRect() != QRectF(30, 30, kContentWidth, kContentHeight))
            return false;
        m_child = m_fixture.addRectangle(QRectF(130, 100, 60, 40), QBrush(Qt::red), QPen(Qt::NoPen),
                                         QStringLiteral("OnMap"), map);
        if (!m_child)
            return false;

        designer().select(symbol, true);
        designer().enterEdit();
        if (designer().designPage() != map || designer().currentStage() != map)
            return false;
        mapEditor().setIsUsing(true);
        return mapEditor().isUsing();
    }

    // One wheel turn at a window point, stamped timestamp.
    void turnWheel(const QPoint &pointer, int angle, ulong timestamp)
    {
        QWheelEvent wheel(pointer, m_window->mapToGlobal(pointer), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        wheel.setTimestamp(timestamp);
        QGuiApplication::sendEvent(m_window, &wheel);
    }

    ZPageViewFixture m_fixture;
    QPointer<ZExplorer> m_view;
    QQuickView *m_window = nullptr;
    QPointer<ZMapStage> m_map;
    QPointer<ZSymbol> m_child;
};

ZEKRA_TEST_MAIN(TestZMapEditor)
#include "tst_zmapeditor.moc"
