// The line, curve and arrow templates and the image visual of the shipped template library,
// made by GUID with the arguments their creators send: each shape gets the geometry class, the
// control points, the arrow heads and the name the template promises, and arguments that are
// not finite points change nothing. Drawn through their creators on the page view, open lines
// and curves start without fill, closed shapes with it. The image visual takes its file and its
// place from the arguments of its callers (a rectangle, a size, or the picture's own size,
// scaled down to the page when asked), follows the selection tool's resizing and keeps its place
// when saved and loaded.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/geometry/ZGeometry.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "visuals/CommonGeometry/ZBezierArc.h"
#include "visuals/CommonGeometry/ZBrokenLine.h"
#include "visuals/CommonGeometry/ZCubicLine.h"
#include "visuals/CommonGeometry/ZQuadLine.h"
#include "visuals/CommonGeometry/ZRoundArrow.h"
#include "visuals/CommonGeometry/ZShape3PArc.h"
#include "visuals/CommonGeometry/ZShapeBezier.h"
#include "visuals/CommonGeometry/ZShapeLine.h"
#include "visuals/ZStyleShape.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QQuickView>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <limits>
#include <memory>

namespace {

const QString kLine = QStringLiteral("8323E3AF-9370-4267-9DC1-1AEF9AAF4762");
const QString kArrowLine = QStringLiteral("823483CC-E5C1-43C6-AE04-3CBC6A5D20AF");
const QString kDoubleArrowLine = QStringLiteral("1EC72260-317A-47EE-A889-73DE22E0031F");
const QString kElbow = QStringLiteral("9A543EE9-C4D0-45BE-AB4A-F1FB12D25193");
const QString kSConnector = QStringLiteral("2FB8B47A-6FC9-4F65-9C8C-0E067CCF4DF1");
const QString kQuad = QStringLiteral("7E3BEBCA-3525-4CBA-AC38-CC2C09835720");
const QString kCubic = QStringLiteral("4A20DB90-B963-45B8-954B-36B3F14B10E5");
const QString kBezier = QStringLiteral("6620FC16-013D-4E4C-B567-582091659CAE");
const QString kThreePoints = QStringLiteral("B07D66E4-F43E-45AC-A63F-B2BB0A1B7438");
const QString kTurningArrow = QStringLiteral("5960923E-2DDC-49A8-8124-1F5738716A1E");
const QString kImage = QStringLiteral("4506ffff-c4aa-4859-944d-33c3dcecce1c");

using GeometryTest = bool (*)(ZGeometry *);

template <typename T> bool isGeometry(ZGeometry *geometry)
{
    return dynamic_cast<T *>(geometry) != nullptr;
}

QVariantList pointList(const QList<QPointF> &points)
{
    QVariantList list;
    for (const QPointF &p : points)
        list.append(p);
    return list;
}

// The arguments of TwoPointCreator.
QVariantMap twoPoints(const QPointF &start, const QPointF &end, bool complete = true)
{
    return { { QStringLiteral("start"), start },
             { QStringLiteral("end"), end },
             { QStringLiteral("points"), pointList({ start, end }) },
             { QStringLiteral("complete"), complete } };
}

// The arguments of ThreePointCreator and PolylineCreator.
QVariantMap points(const QList<QPointF> &list, bool complete = true)
{
    return { { QStringLiteral("points"), pointList(list) },
             { QStringLiteral("complete"), complete } };
}

// The arguments of BezierCreator: each node is anchor, incoming and outgoing handle.
QVariantMap bezierNodes(const QList<QList<QPointF>> &nodes, bool complete)
{
    QVariantList list;
    QList<QPointF> anchors;
    for (const QList<QPointF> &node : nodes) {
        list.append(QVariant(pointList(node)));
        anchors.append(node.value(0));
    }
    return { { QStringLiteral("nodes"), list },
             { QStringLiteral("points"), pointList(anchors) },
             { QStringLiteral("complete"), complete } };
}

// The arguments of RectCreator.
QVariantMap dragRect(const QPointF &start, const QPointF &end)
{
    return { { QStringLiteral("rect"), QRectF(start, end).normalized() },
             { QStringLiteral("start"), start },
             { QStringLiteral("end"), end },
             { QStringLiteral("complete"), true } };
}

using ZTestCompare::near;

QString text(const QPointF &p)
{
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

QString text(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// How the points of a drawing are entered through the window.
enum Gesture {
    // Press at the first point, move through the others, release at the last.
    Drag,
    // A click at each point.
    Clicks,
    // A click at each point but the last, a double click at the last.
    ClicksThenDoubleClick,
};

struct ItemDeleter
{
    void operator()(QObject *object) const { delete object; }
};
using Made = std::unique_ptr<ZGrabObject, ItemDeleter>;

} // namespace

Q_DECLARE_METATYPE(GeometryTest)
Q_DECLARE_METATYPE(Gesture)

class TestZLibraryLines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString library = ZekraCoreFixture::shippedTemplateFolder();
        QVERIFY2(QFileInfo(library).isDir(), qPrintable(library));
        QVERIFY(m_pictures.isValid());
        QVERIFY(m_fixture.startOnLibrary(library));
    }

    void cleanupTestCase() { m_fixture.stop(); }

    // The design page (800 x 600) exists while a test runs: the image visual measures
    // pictures against it.
    void init() { QVERIFY(m_fixture.setUpPage()); }
    void cleanup() { m_fixture.tearDownPage(); }

    void shapeTakesCreatorArguments_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QVariant>("args");
        QTest::addColumn<GeometryTest>("isItsGeometry");
        QTest::addColumn<QString>("name");
        // The first control points of the geometry.
        QTest::addColumn<QList<QPointF>>("controlPoints");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("beginArrow");
        QTest::addColumn<int>("endArrow");

        const QPointF a(10, 20);
        const QPointF b(110, 70);
        QTest::newRow("line") << kLine << QVariant(twoPoints(a, b))
                              << &isGeometry<ZShapeLine> << QStringLiteral("直线")
                              << QList<QPointF>({ a, b }) << false << 0 << 0;
        QTest::newRow("line from a rectangle") << kLine << QVariant(QRectF(10, 20, 100, 50))
                                               << &isGeometry<ZShapeLine> << QStringLiteral("直线")
                                               << QList<QPointF>({ a, b }) << false << 0 << 0;
        // A point that is not a number leaves the line as it was made: (0, 0) to (100, 100).
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("line, not a number")
            << kLine << QVariant(twoPoints(QPointF(nan, 20), b))
            << &isGeometry<ZShapeLine> << QStringLiteral("直线")
            << QList<QPointF>({ QPointF(0, 0), QPointF(100, 100) }) << false << 0 << 0;
        QTest::newRow("arrow") << kArrowLine << QVariant(twoPoints(a, b))
                               << &isGeometry<ZShapeLine> << QStringLiteral("单向箭头")
                               << QList<QPointF>({ a, b }) << false << 0 << 1;
        QTest::newRow("double arrow") << kDoubleArrowLine << QVariant(twoPoints(a, b))
                                      << &isGeometry<ZShapeLine> << QStringLiteral("双向箭头")
                                      << QList<QPointF>({ a, b }) << false << 1 << 1;
        // Connectors: start and end, then the bend handle half-way across and down.
        QTest::newRow("elbow connector")
            << kElbow << QVariant(twoPoints(a, b))
            << &isGeometry<ZBrokenLine> << QStringLiteral("折线连接线")
            << QList<QPointF>({ a, b, QPointF(60, 45) }) << false << 0 << 0;
        QTest::newRow("S connector, drawn leftwards")
            << kSConnector << QVariant(twoPoints(b, a))
            << &isGeometry<ZBezierArc> << QStringLiteral("S形连接线")
            << QList<QPointF>({ b, a, QPointF(60, 45) }) << false << 0 << 0;
        // Curves between two ends bow upwards for a curve drawn to the right.
        QTest::newRow("quadratic curve")
            << kQuad << QVariant(twoPoints(QPointF(0, 0), QPointF(100, 0)))
            << &isGeometry<ZQuadLine> << QStringLiteral("二次曲线")
            << QList<QPointF>({ QPointF(0, 0), QPointF(50, -50), QPointF(100, 0) }) << false << 0
            << 0;
        QTest::newRow("quadratic curve, three points")
            << kQuad << QVariant(points({ a, QPointF(40, 90), b }))
            << &isGeometry<ZQuadLine> << QStringLiteral("二次曲线")
            << QList<QPointF>({ a, QPointF(40, 90), b }) << false << 0 << 0;
        QTest::newRow("cubic curve")
            << kCubic << QVariant(twoPoints(QPointF(0, 0), QPointF(90, 0)))
            << &isGeometry<ZCubicLine> << QStringLiteral("三次曲线")
            << QList<QPointF>({ QPointF(0, 0), QPointF(30, -36), QPointF(60, 36), QPointF(90, 0) })
            << false << 0 << 0;
        // Two points get their third at the side while the third click is awaited.
        QTest::newRow("three points, two given")
            << kThreePoints << QVariant(points({ QPointF(0, 0), QPointF(100, 0) }, false))
            << &isGeometry<ZShape3PArc> << QStringLiteral("三点线")
            << QList<QPointF>({ QPointF(0, 0), QPointF(100, 0), QPointF(50, -25) }) << false << 0
            << 0;
        QTest::newRow("three points")
            << kThreePoints << QVariant(points({ a, QPointF(60, 90), b }))
            << &isGeometry<ZShape3PArc> << QStringLiteral("三点线")
            << QList<QPointF>({ a, QPointF(60, 90), b }) << false << 0 << 0;
        QTest::newRow("Bezier curve")
            << kBezier
            << QVariant(bezierNodes({ { a, a, QPointF(40, 0) }, { b, QPointF(90, 90), b } }, false))
            << &isGeometry<ZShapeBezier> << QStringLiteral("贝塞尔曲线")
            << QList<QPointF>({ a, a, QPointF(40, 0), b, QPointF(90, 90), b }) << false << 0 << 0;
        // Completed with its ends on the same spot, the chain closes.
        QTest::newRow("Bezier curve, closed")
            << kBezier
            << QVariant(bezierNodes({ { a, a, a },
                                      { b, b, b },
                                      { QPointF(10, 70), QPointF(10, 70), QPointF(10, 70) },
                                      { QPointF(11, 21), QPointF(11, 21), QPointF(11, 21) } },
                                    true))
            << &isGeometry<ZShapeBezier> << QStringLiteral("贝塞尔曲线")
            << QList<QPointF>({ a, a, a, b, b, b, QPointF(10, 70) }) << true << 0 << 0;
        // A drag to the upper left mirrors the arrow: the corners follow the drag.
        QTest::newRow("turning arrow")
            << kTurningArrow << QVariant(dragRect(b, a))
            << &isGeometry<ZRoundArrow> << QStringLiteral("转角箭头")
            << QList<QPointF>({ b, QPointF(10, 70), a, QPointF(110, 20) }) << true << 0 << 0;
    }

    void shapeTakesCreatorArguments()
    {
        QFETCH(QString, guid);
        QFETCH(QVariant, args);
        QFETCH(GeometryTest, isItsGeometry);
        QFETCH(QString, name);
        QFETCH(QList<QPointF>, controlPoints);
        QFETCH(bool, closed);
        QFETCH(int, beginArrow);
        QFETCH(int, endArrow);

        Made made(resource().createVisualByGuid(guid, args));
        auto *shape = qobject_cast<ZStyleShape *>(made.get());
        QVERIFY(shape);
        QCOMPARE(shape->guidTemplate(), guid);
        QCOMPARE(shape->name(), name);
        ZGeometry *geometry = shape->geometry();
        QVERIFY(geometry);
        QVERIFY(isItsGeometry(geometry));
        QVERIFY(geometry->controlPointCount() >= controlPoints.size());
        for (int i = 0; i < controlPoints.size(); ++i) {
            QVERIFY2(
                near(geometry->controlPoint(i), controlPoints.at(i), 1e-6),
                qPrintable(QStringLiteral("point %1: %2, expected %3")
                               .arg(i)
                               .arg(text(geometry->controlPoint(i)), text(controlPoints.at(i)))));
        }
        QCOMPARE(geometry->isClosed(), closed);
        QCOMPARE(geometry->arrowBeginType(), beginArrow);
        QCOMPARE(geometry->arrowEndType(), endArrow);
        QVERIFY(!geometry->path().isEmpty());
    }

    // Points are window points over empty parts of the stage (stage point p is window point
    // p + (100, 100)).
    void creatorDrawsItsShape_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<QList<QPoint>>("points");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("filled");

        QTest::newRow("quadratic curve")
            << kQuad << Drag
            << QList<QPoint>({ QPoint(320, 560), QPoint(400, 560), QPoint(480, 560) }) << false
            << false;
        QTest::newRow("three points")
            << kThreePoints << Clicks
            << QList<QPoint>({ QPoint(120, 690), QPoint(190, 620), QPoint(280, 680) }) << false
            << false;
        QTest::newRow("Bezier curve")
            << kBezier << ClicksThenDoubleClick
            << QList<QPoint>({ QPoint(320, 690), QPoint(400, 630), QPoint(480, 690) }) << false
            << false;
        // The last node lies on the first: the curve closes and is filled. Drawn right after
        // the curve above, it needs every click of its own.
        QTest::newRow("Bezier curve, closed")
            << kBezier << ClicksThenDoubleClick
            << QList<QPoint>(
                   { QPoint(660, 630), QPoint(780, 630), QPoint(720, 690), QPoint(661, 631) })
            << true << true;
        QTest::newRow("turning arrow")
            << kTurningArrow << Drag
            << QList<QPoint>({ QPoint(750, 510), QPoint(800, 550), QPoint(880, 600) }) << true
            << true;
    }

    void creatorDrawsItsShape()
    {
        QFETCH(QString, guid);
        QFETCH(Gesture, gesture);
        QFETCH(QList<QPoint>, points);
        QFETCH(bool, closed);
        QFETCH(bool, filled);

        const QList<ZSymbol *> before = m_fixture.symbols();
        QVERIFY(m_fixture.chooseCreator(guid));
        enter(gesture, points);

        const QList<ZSymbol *> after = m_fixture.symbols();
        QCOMPARE(after.size(), before.size() + 1);
        ZSymbol *drawn = nullptr;
        for (ZSymbol *symbol : after) {
            if (!before.contains(symbol))
                drawn = symbol;
        }
        QVERIFY(drawn);
        auto *shape = qobject_cast<ZStyleShape *>(drawn->visual());
        QVERIFY(shape);
        QCOMPARE(shape->guidTemplate(), guid);
        QVERIFY(shape->geometry());
        QCOMPARE(shape->geometry()->isClosed(), closed);
        QCOMPARE(shape->brush().style() != Qt::NoBrush, filled);
        // An open shape is seen by its outline.
        if (!closed)
            QVERIFY(shape->pen().brush().style() != Qt::NoBrush);
    }

    // The image visual's place: (x, y, width, height) of the visual in its symbol.
    void imageTakesItsPlace_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<QRectF>("place");

        // The file creator: a click gives the corner, the picture its size.
        QTest::newRow("click") << QSize(40, 30)
                               << QVariantMap({ { QStringLiteral("openDocument"), false },
                                                { QStringLiteral("canScale"), true },
                                                { QStringLiteral("pos"), false },
                                                { QStringLiteral("rect"), QRectF(50, 60, 0, 0) } })
                               << QRectF(50, 60, 40, 30);
        // A dragged rectangle, or a georeferenced one, is filled exactly.
        QTest::newRow("rectangle")
            << QSize(40, 30)
            << QVariantMap({ { QStringLiteral("canScale"), false },
                             { QStringLiteral("rect"), QRectF(10, 20, 200, 100) } })
            << QRectF(10, 20, 200, 100);
        // A picture opened as a document comes with its size.
        QTest::newRow("size") << QSize(40, 30)
                              << QVariantMap({ { QStringLiteral("openDocument"), true },
                                               { QStringLiteral("size"), QSizeF(64, 48) } })
                              << QRectF(0, 0, 64, 48);
        // Dropped pictures larger than the 800 x 600 page shrink to fit it; pasted and
        // rasterized ones keep their size.
        QTest::newRow("scaled to the page")
            << QSize(1600, 600) << QVariantMap({ { QStringLiteral("canScale"), true } })
            << QRectF(0, 0, 800, 300);
        QTest::newRow("smaller than the page")
            << QSize(400, 300) << QVariantMap({ { QStringLiteral("canScale"), true } })
            << QRectF(0, 0, 400, 300);
        QTest::newRow("not scaled")
            << QSize(1600, 600) << QVariantMap({ { QStringLiteral("canScale"), false } })
            << QRectF(0, 0, 1600, 600);
        // A file that is no picture has no size: the visual keeps its own.
        QTest::newRow("no picture")
            << QSize() << QVariantMap({ { QStringLiteral("canScale"), true } })
            << QRectF(0, 0, 100, 100);
    }

    void imageTakesItsPlace()
    {
        QFETCH(QSize, picture);
        QFETCH(QVariantMap, args);
        QFETCH(QRectF, place);

        const QUrl url = writePicture(picture);
        QVERIFY(url.isValid());
        args.insert(QStringLiteral("url"), url);
        Made made(resource().createVisualByGuid(kImage, args));
        auto *visual = qobject_cast<ZSymbolVisual *>(made.get());
        QVERIFY(visual);
        QCOMPARE(visual->name(), QStringLiteral("图片"));
        QVERIFY(visual->attribute());
        QCOMPARE(visual->attribute()->property("file").toUrl(), url);
        // The picture lies at its place inside the visual, which stays at its symbol's origin.
        const QRectF actual = visual->editorRect();
        QVERIFY2(actual == place, qPrintable(text(actual)));
        QCOMPARE(visual->bbxOnSelf(), place);
        QCOMPARE(visual->position(), QPointF(0, 0));
    }

    // Resizing by the selection tool gives the picture the rectangle, in the visual's
    // coordinates (a mirrored rectangle is taken as it lies), and leaves the visual where it
    // is; what it then holds survives saving and loading.
    void imageFollowsResizingAndKeepsIt()
    {
        const QUrl url = writePicture(QSize(40, 30));
        Made made(resource().createVisualByGuid(
            kImage,
            QVariantMap({ { QStringLiteral("url"), url },
                          { QStringLiteral("rect"), QRectF(100, 100, 40, 30) } })));
        auto *visual = qobject_cast<ZSymbolVisual *>(made.get());
        QVERIFY(visual);

        visual->adjustEditorRect(QRectF(-10, 5, 120, 80), true);
        QRectF actual = visual->editorRect();
        QVERIFY2(actual == QRectF(-10, 5, 120, 80), qPrintable(text(actual)));
        visual->adjustEditorRect(QRectF(120, 80, -60, -40), false);
        actual = visual->editorRect();
        QVERIFY2(actual == QRectF(60, 40, 60, 40), qPrintable(text(actual)));
        QCOMPARE(visual->bbxOnSelf(), actual);
        QCOMPARE(visual->position(), QPointF(0, 0));
        // A rectangle without area is no size.
        visual->adjustEditorRect(QRectF(0, 0, 0, 40), false);
        QCOMPARE(visual->editorRect(), actual);

        QJsonObject json;
        QVERIFY(visual->onSerialize(json, false));
        Made loaded(resource().createVisualByGuid(kImage, QVariant()));
        auto *copy = qobject_cast<ZSymbolVisual *>(loaded.get());
        QVERIFY(copy);
        QVERIFY(copy->onSerialize(json, true));
        QCOMPARE(copy->attribute()->property("file").toUrl(), url);
        actual = copy->editorRect();
        QVERIFY2(actual == QRectF(60, 40, 60, 40), qPrintable(text(actual)));
    }

private:
    void enter(Gesture gesture, const QList<QPoint> &points)
    {
        QQuickView *window = m_fixture.window();
        if (gesture == Drag) {
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, points.first());
            for (const QPoint &point : points.mid(1))
                QTest::mouseMove(window, point);
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, points.last());
            return;
        }
        const int clicks = gesture == Clicks ? points.size() : points.size() - 1;
        for (const QPoint &point : points.mid(0, clicks)) {
            QTest::mouseMove(window, point);
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, point);
        }
        if (gesture == ClicksThenDoubleClick) {
            QTest::mouseMove(window, points.last());
            QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, points.last());
        }
    }

    // A picture of that size filled with one colour; for an invalid size a file that is no
    // picture.
    QUrl writePicture(const QSize &size)
    {
        if (!size.isValid()) {
            const QString path = m_pictures.filePath(QStringLiteral("no-picture.png"));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write("not a picture") <= 0)
                return QUrl();
            return QUrl::fromLocalFile(path);
        }
        const QString path = m_pictures.filePath(
            QStringLiteral("picture-%1x%2.png").arg(size.width()).arg(size.height()));
        if (!QFileInfo::exists(path)) {
            QImage image(size, QImage::Format_ARGB32);
            image.fill(QColor(30, 120, 200));
            if (!image.save(path))
                return QUrl();
        }
        return QUrl::fromLocalFile(path);
    }

    ZPageViewFixture m_fixture;
    QTemporaryDir m_pictures;
};

ZEKRA_TEST_MAIN(TestZLibraryLines)
#include "tst_zlibrarylines.moc"
