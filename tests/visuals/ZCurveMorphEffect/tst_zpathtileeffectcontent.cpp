// The path tile effect content: where its tiles go (the polish), and what the window shows
// of them through its own shader.
#include "ZTestCompare.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "visuals/ZCurveMorphEffect/ZPathTileEffectContent.h"

#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>

#include <memory>

namespace {

// The polish made callable, and counted.
class Probe : public ZPathTileEffectContent
{
public:
    using ZPathTileEffectContent::ZPathTileEffectContent;
    // Goes through the override below, so a direct call is counted too. A test without a window
    // can lay out the tiles at once this way, with no frame to wait for.
    void polishNow() { updatePolish(); }
    int polishes = 0;

protected:
    // Qt Quick calls this before a frame for an item that asked for it with polish(). A count that
    // stays the same over a frame therefore shows that no polish was asked for.
    void updatePolish() override
    {
        ++polishes;
        ZPathTileEffectContent::updatePolish();
    }
};

QVariantList pointList(const QList<QPointF> &points)
{
    QVariantList list;
    for (const QPointF &point : points)
        list << QVariant(point);
    return list;
}

// A straight two-node curve from a to b.
QVariantList straightCurve(const QPointF &a, const QPointF &b)
{
    // Repeating each end three times leaves nothing that could bend the line, so positions along
    // it are easy to predict: from x = 50 to x = 250 the middle one of three tiles is expected at
    // x = 150.
    return pointList({ a, a, a, b, b, b });
}

// One tile's vertices as "x,y,u,v" texts.
QStringList tileVertices(const ZPathTileEffectContent &content, int tile)
{
    QStringList texts;
    for (int c = 0; c < 4; ++c) {
        // A tile owns four vertices in a row, so tile 2 starts at vertex 8. The cast comes first
        // so that the product is computed as size_t.
        const ZPathTileEffectContent::Vertex &v = content.vertices().at(size_t(tile) * 4 + c);
        // With no precision given, arg() writes at most six significant digits, so rounding noise
        // such as 95.0000001 still reads 95 and the texts can be compared exactly.
        texts << QStringLiteral("%1,%2,%3,%4").arg(v.x).arg(v.y).arg(v.u).arg(v.v);
    }
    return texts;
}

using ZTestCompare::nearRgb;

QString describe(QRgb pixel)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

// The tiles item has no position of its own, so its control points are window coordinates. Three
// tiles of 20 x 10 are centred at x = 50, 150 and 250 on y = 100; the middle one covers 140 to 160
// by 95 to 105. The tests reach the item through the alias on the root.
const char kSceneQml[] = R"(import QtQuick 2.5
import Zekra 1.0
Item {
    property alias tiles: tiles
    property alias source: source
    Rectangle { anchors.fill: parent; color: "white" }
    // Shown far from the tiles, so its layer is rendered.
    Rectangle {
        id: source
        x: 360; y: 260
        width: 20; height: 10
        color: "#ff0000"
        layer.enabled: true
    }
    ZPathTileEffectContent {
        id: tiles
        source: source
        pathType: ZPathTileEffectContent.Curve
        controlPoints: [Qt.point(50, 100), Qt.point(50, 100), Qt.point(50, 100),
                        Qt.point(250, 100), Qt.point(250, 100), Qt.point(250, 100)]
        tileCount: 3
    }
}
)";

} // namespace

// The tests work at two levels. Geometry is checked without a window by calling the polish
// directly and reading vertices, indices and box; drawing is checked by showing a scene and
// reading pixels of the grabbed window.
class TestZPathTileEffectContent : public QObject
{
    Q_OBJECT

private slots:
    // If a check fails here, Qt Test runs none of the test functions. The views opened later use
    // the engine of this one core.
    void initTestCase()
    {
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(m_core.start());
    }

    void cleanupTestCase() { m_core.stop(); }

    // Tiles of a 20 x 10 source along (0,0)-(100,0): corners P +- (10, 5) turned by the
    // tile's angle; the texture coordinates carry luminance (u) and alpha (v) in their tens.
    void polishPlacesTiles_data()
    {
        // The settings are property names with values, applied over a plain straight path. The
        // tiles are listed in the order in which their vertices are stored, which is not the order
        // along the path.
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QList<QStringList>>("tiles");
        QTest::addColumn<QRectF>("box");

        QTest::newRow("one tile at the start")
            << QVariantMap { { "tileCount", 1 } }
            << QList<QStringList> { { "-10,-5,1000,1000", "10,-5,1001,1000", "10,5,1001,1001",
                                      "-10,5,1000,1001" } }
            << QRectF(-10, -5, 20, 10);
        // Tile 0 takes the far end of the path (t = 1) and the last tile its start (t = 0). The
        // box spans both: from -10 to 110, so 120 wide.
        QTest::newRow("two tiles, the first at the end")
            << QVariantMap { { "tileCount", 2 } }
            << QList<QStringList> { { "90,-5,1000,1000", "110,-5,1001,1000", "110,5,1001,1001",
                                      "90,5,1000,1001" },
                                    { "-10,-5,1000,1000", "10,-5,1001,1000", "10,5,1001,1001",
                                      "-10,5,1000,1001" } }
            << QRectF(-10, -5, 120, 10);
        // A coordinate is ten times the percentage plus the corner's 0 or 1. Luminance changes
        // along the path: at t = 1 it is 100 - 50 = 50, giving 500 and 501, while at t = 0 it
        // stays 1000. Alpha is 40 at both ends, giving 400 and 401.
        QTest::newRow("luminance -50 and alpha 40")
            << QVariantMap { { "tileCount", 2 }, { "deltaLum", -50 }, { "deltaAlpha", 40 } }
            << QList<QStringList> { { "90,-5,500,400", "110,-5,501,400", "110,5,501,401",
                                      "90,5,500,401" },
                                    { "-10,-5,1000,400", "10,-5,1001,400", "10,5,1001,401",
                                      "-10,5,1000,401" } }
            << QRectF(-10, -5, 120, 10);
        // Turned counter-clockwise on screen: the top-left corner goes to the bottom left.
        QTest::newRow("turning 90 degrees over the path")
            << QVariantMap { { "tileCount", 2 }, { "deltaAngle", 90 } }
            << QList<QStringList> { { "95,10,1000,1000", "95,-10,1001,1000", "105,-10,1001,1001",
                                      "105,10,1000,1001" },
                                    { "-10,-5,1000,1000", "10,-5,1001,1000", "10,5,1001,1001",
                                      "-10,5,1000,1001" } }
            << QRectF(-10, -10, 115, 20);
        // Scaled by 1 + 100% * t, and placed half the source's height below the path.
        QTest::newRow("growing, below the path")
            << QVariantMap { { "tileCount", 2 },
                             { "deltaScale", 100 },
                             { "pathPostionPrecent", 0.0 } }
            << QList<QStringList> { { "80,-5,1000,1000", "120,-5,1001,1000", "120,15,1001,1001",
                                      "80,15,1000,1001" },
                                    { "-10,0,1000,1000", "10,0,1001,1000", "10,10,1001,1001",
                                      "-10,10,1000,1001" } }
            << QRectF(-10, -5, 130, 20);
    }

    // In the turning row, the corner offset (-10, -5) becomes (-5, 10) at the far end, so it lands
    // at (95, 10). In the growing row the far tile has half sizes 20 and 10 and its centre 5 below
    // the path, as the shift uses the unscaled height: y runs from -5 to 15.
    void polishPlacesTiles()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QList<QStringList>, tiles);
        QFETCH(QRectF, box);

        // Declared before the content, so the source outlives it when the function returns.
        QQuickItem source;
        source.setSize(QSizeF(20, 10));
        Probe content;
        content.setSource(&source);
        content.setPathType(ZPathTileEffectContent::Curve);
        content.setControlPoints(straightCurve(QPointF(0, 0), QPointF(100, 0)));
        // setProperty() returns false for a name that is no declared property, so a mistyped key
        // in a data row fails here instead of silently testing the defaults.
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            QVERIFY(content.setProperty(qPrintable(it.key()), it.value()));
        // Created after the inputs are set, so that it counts just what the polish itself signals.
        QSignalSpy boxChanged(&content, &ZPathTileEffectContent::boundingBoxChanged);
        content.polishNow();

        QCOMPARE(content.vertices().size(), size_t(tiles.size()) * 4);
        QCOMPARE(content.indices().size(), size_t(tiles.size()) * 6);
        for (int i = 0; i < tiles.size(); ++i) {
            QCOMPARE(tileVertices(content, i), tiles.at(i));
            // The corners run top left, top right, bottom right, bottom left. The two triangles
            // share the diagonal between corners 1 and 3; for tile 1 the indices are 4, 5, 7, 5,
            // 7, 6.
            const quint16 expected[] = { 0, 1, 3, 1, 3, 2 };
            for (int k = 0; k < 6; ++k)
                QCOMPARE(content.indices().at(size_t(i) * 6 + k), quint16(4 * i + expected[k]));
        }
        QCOMPARE(boxChanged.count(), 1);
        const QRectF found = content.boundingBox();
        // An absolute tolerance, because the edges of turned tiles may carry rounding noise.
        QVERIFY2(std::abs(found.x() - box.x()) < 1e-9 && std::abs(found.y() - box.y()) < 1e-9 &&
                     std::abs(found.width() - box.width()) < 1e-9 &&
                     std::abs(found.height() - box.height()) < 1e-9,
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(found.x())
                                .arg(found.y())
                                .arg(found.width())
                                .arg(found.height())));
        // Nothing changed since the last polish, so the same box must not be signalled again.
        content.polishNow();
        QCOMPARE(boxChanged.count(), 1);
    }

    // Inputs the polish cannot use leave the last tiles as they were.
    void invalidInputsKeepTheTiles_data()
    {
        QTest::addColumn<int>("pathType");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("tileCount");

        // Each row spoils one input and keeps the others usable: the number of points for the path
        // type, the path type itself, or the tile count.
        QTest::newRow("arc with four points") << int(ZPathTileEffectContent::Arc) << 4 << 2;
        QTest::newRow("curve with five points") << int(ZPathTileEffectContent::Curve) << 5 << 2;
        QTest::newRow("no path type") << int(ZPathTileEffectContent::InValid) << 6 << 2;
        // Zero tiles counts as unusable too: it does not empty the geometry.
        QTest::newRow("no tiles") << int(ZPathTileEffectContent::Curve) << 6 << 0;
    }

    void invalidInputsKeepTheTiles()
    {
        QFETCH(int, pathType);
        QFETCH(int, points);
        QFETCH(int, tileCount);

        QQuickItem source;
        source.setSize(QSizeF(20, 10));
        Probe content;
        content.setSource(&source);
        content.setPathType(ZPathTileEffectContent::Arc);
        // A usable arc of three points gives the polish a first result to keep.
        content.setControlPoints(pointList({ { 0, 0 }, { -10, 10 }, { 10, 10 } }));
        content.setTileCount(3);
        content.polishNow();
        const QStringList before = tileVertices(content, 2);
        const QRectF box = content.boundingBox();

        // These points lie away from the arc, so tiles placed from them would differ from the
        // stored ones.
        QList<QPointF> list;
        for (int i = 0; i < points; ++i)
            list << QPointF(i * 10, 50);
        content.setPathType(pathType);
        content.setControlPoints(pointList(list));
        content.setTileCount(tileCount);
        content.polishNow();
        // Still three tiles of four vertices, even where the row asked for two or none.
        QCOMPARE(content.vertices().size(), size_t(12));
        QCOMPARE(tileVertices(content, 2), before);
        QCOMPARE(content.boundingBox(), box);
    }

    // Setters signal real changes only; the tile count keeps any value while at most
    // maxTileCount() tiles are placed, so their 16-bit indices never wrap.
    void settersAndTileLimit()
    {
        QQuickItem source;
        source.setSize(QSizeF(2, 2));
        Probe content;
        content.setSource(&source);
        content.setPathType(ZPathTileEffectContent::Curve);
        QSignalSpy points(&content, &ZPathTileEffectContent::controlPointsChanged);
        content.setControlPoints(straightCurve(QPointF(0, 0), QPointF(100, 0)));
        // Differs from the list before by 1e-13, which counts as equal, so the spy stays at one
        // signal.
        content.setControlPoints(straightCurve(QPointF(1e-13, 0), QPointF(100, -1e-13)));
        QCOMPARE(points.count(), 1);
        // An entry that is no point becomes (0, 0) rather than being dropped, so the list keeps
        // its length.
        content.setControlPoints(QVariantList { QPointF(0, 0), QStringLiteral("x") });
        QCOMPARE(content.controlPoints(), (QVariantList { QPointF(0, 0), QPointF(0, 0) }));

        QSignalSpy count(&content, &ZPathTileEffectContent::tileCountChanged);
        // Puts a usable path back, since the two points set above would not place any tiles.
        content.setControlPoints(straightCurve(QPointF(0, 0), QPointF(100, 0)));
        content.setTileCount(20000);
        content.setTileCount(20000);
        QCOMPARE(count.count(), 1);
        QCOMPARE(content.tileCount(), 20000);
        content.polishNow();
        QCOMPARE(content.vertices().size(), size_t(ZPathTileEffectContent::maxTileCount()) * 4);
        QCOMPARE(content.indices().size(), size_t(ZPathTileEffectContent::maxTileCount()) * 6);
        // The limit of 16384 tiles makes 65536 vertices, numbered 0 to 65535, the whole range of
        // quint16. One more tile would start at 65536, which wraps to 0 and would point at the
        // first tile's corners.
        QCOMPARE(*std::max_element(content.indices().begin(), content.indices().end()),
                 quint16(65535));
        // The last tile placed sits at the start of the path.
        QCOMPARE(tileVertices(content, ZPathTileEffectContent::maxTileCount() - 1).first(),
                 QStringLiteral("-1,-1,1000,1000"));
    }

    // Only the newest source's size changes reach the item.
    void replacedSourcesAreLetGo()
    {
        QQuickView view(m_core.engine(), nullptr);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(200, 200);
        auto *root = new QQuickItem();
        view.setContent(QUrl(), nullptr, root);
        // The items are children of the root because a window polishes just the items in its own
        // scene.
        auto *first = new QQuickItem(root);
        auto *second = new QQuickItem(root);
        auto *third = new QQuickItem(root);
        auto *content = new Probe(root);
        content->setSource(first);
        content->setSource(second);
        content->setSource(third);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(content->polishes > 0);
        // Lets polishes still pending from the setup run before the count is taken; otherwise one
        // of them could look like a reaction to the old sources.
        QVERIFY(waitForFrame(&view));
        const int polishes = content->polishes;
        first->setWidth(30);
        second->setHeight(30);
        // A polish the changes asked for would have run before the frame.
        QVERIFY(waitForFrame(&view));
        QCOMPARE(content->polishes, polishes);
        // Proves that the content still listens, so the unchanged count above is not just an idle
        // item.
        third->setWidth(30);
        QTRY_VERIFY(content->polishes > polishes);

        // A source that goes first takes the drawing with it; nothing dangles.
        delete third;
        // The content does not own its source, so it has to notice the deletion and clear its
        // pointer before the next frame uses it.
        QVERIFY(!content->source());
        QVERIFY(waitForFrame(&view));
    }

    // The window shows the tiles where the polish put them, shaded and faded by the shader.
    void tilesAreDrawn_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QColor>("start"); // the tile at (50, 100)
        QTest::addColumn<QColor>("middle"); // at (150, 100)
        QTest::addColumn<QColor>("end"); // at (250, 100)

        const QColor red(255, 0, 0);
        QTest::newRow("plain") << QVariantMap() << red << red << red;
        // Luminance falls from 100 to 75 to 50 percent along the path: 255 * 0.75 is about 191 and
        // 255 * 0.5 about 128.
        QTest::newRow("darker towards the end")
            << QVariantMap { { "deltaLum", -50 } } << red << QColor(191, 0, 0) << QColor(128, 0, 0);
        // Red stays 255, as both layers have it in full. Green and blue come from the white below
        // alone: 255 * 0.6 = 153.
        QTest::newRow("40 percent opaque over white")
            << QVariantMap { { "deltaAlpha", 40 } } << QColor(255, 153, 153)
            << QColor(255, 153, 153) << QColor(255, 153, 153);
    }

    void tilesAreDrawn()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QColor, start);
        QFETCH(QColor, middle);
        QFETCH(QColor, end);

        std::unique_ptr<QQuickView> view = showScene();
        QVERIFY(view);
        auto *tiles = qvariant_cast<QObject *>(view->rootObject()->property("tiles"));
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            QVERIFY(tiles->setProperty(qPrintable(it.key()), it.value()));
        const QImage image = frame(view.get());
        QVERIFY2(nearRgb(image.pixel(50, 100), start, 4),
                 qPrintable(describe(image.pixel(50, 100))));
        QVERIFY2(nearRgb(image.pixel(150, 100), middle, 4),
                 qPrintable(describe(image.pixel(150, 100))));
        QVERIFY2(nearRgb(image.pixel(250, 100), end, 4),
                 qPrintable(describe(image.pixel(250, 100))));
        // Between the tiles and beside them: the white below.
        for (const QPoint &point : { QPoint(100, 100), QPoint(150, 110), QPoint(30, 100) })
            QVERIFY2(nearRgb(image.pixel(point), Qt::white, 4),
                     qPrintable(describe(image.pixel(point))));
    }

    // Control points the path type cannot use keep the picture drawn before.
    void invalidPointsKeepThePicture()
    {
        std::unique_ptr<QQuickView> view = showScene();
        QVERIFY(view);
        auto *tiles = qvariant_cast<QObject *>(view->rootObject()->property("tiles"));
        const QImage before = frame(view.get());
        // Without this check two empty pictures would compare equal and the test would pass with
        // nothing drawn.
        QVERIFY(nearRgb(before.pixel(150, 100), Qt::red, 4));

        tiles->setProperty("controlPoints",
                           pointList({ { 0, 0 }, { 0, 0 }, { 0, 0 }, { 10, 300 }, { 10, 300 } }));
        QCOMPARE(frame(view.get()), before);
        // Type and points are both changed before the next frame is taken. Neither the five points
        // still set nor the four that follow make an arc.
        tiles->setProperty("pathType", int(ZPathTileEffectContent::Arc));
        tiles->setProperty("controlPoints",
                           pointList({ { 0, 0 }, { 0, 10 }, { 10, 300 }, { 20, 300 } }));
        QCOMPARE(frame(view.get()), before);
    }

    // Past the limit the tiles still draw: 16384 of them fill the path from end to end.
    void manyTilesDraw()
    {
        std::unique_ptr<QQuickView> view = showScene();
        QVERIFY(view);
        auto *tiles = qvariant_cast<QObject *>(view->rootObject()->property("tiles"));
        tiles->setProperty("tileCount", 20000);
        const QImage image = frame(view.get());
        // The path runs from 50 to 250 and a tile reaches 10 to either side, so red is expected
        // from 40 to 260. The samples at 45 and 255 lie beyond the path's ends and are covered by
        // the outermost tiles.
        for (int x = 45; x <= 255; x += 15)
            QVERIFY2(nearRgb(image.pixel(x, 100), Qt::red, 4), qPrintable(QString::number(x)));
        QVERIFY(nearRgb(image.pixel(150, 120), Qt::white, 4));
    }

private:
    // Returns null if the scene is not an item or the window is not exposed in time, so callers
    // check the pointer before using it.
    std::unique_ptr<QQuickView> showScene()
    {
        std::unique_ptr<QQuickView> view(new QQuickView(m_core.engine(), nullptr));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(400, 300);
        QObject *scene = m_core.createQml(kSceneQml);
        auto *item = qobject_cast<QQuickItem *>(scene);
        // The created object has no owner yet at this point, so it is deleted here. Deleting null
        // is harmless if nothing was created.
        if (!item) {
            delete scene;
            return nullptr;
        }
        // With no component to pass, the ready item itself becomes the root, and the resize mode
        // stretches it to the 400 x 300 view.
        view->setContent(QUrl(), nullptr, item);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view;
    }

    // A frame drawn after the last change.
    static QImage frame(QQuickView *view)
    {
        // Properties set from a test reach the picture with a later frame, so grabbing waits for
        // one. A null image tells the caller that none came.
        if (!waitForFrame(view))
            return QImage();
        return view->grabWindow();
    }

    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZPathTileEffectContent)
#include "tst_zpathtileeffectcontent.moc"
