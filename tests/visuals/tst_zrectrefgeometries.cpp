// The geometries computed from one reference rectangle: rounded rectangle, ellipse, regular
// polygon and star, ring, ring sector, arc and pie.
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "visuals/CommonGeometry/ZCircleRing.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/CommonGeometry/ZRegularPolygon.h"
#include "visuals/CommonGeometry/ZShapeAngleRing.h"
#include "visuals/CommonGeometry/ZShapeArc.h"
#include "visuals/CommonGeometry/ZShapeCircle.h"
#include "visuals/CommonGeometry/ZShapeCircleSector.h"

#include "document/storage/ZValueString.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaProperty>
#include <QPainterPath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtMath>

#include <cmath>
#include <memory>

namespace {

using ZTestCompare::near;

bool finitePath(const QPainterPath &path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (!std::isfinite(e.x) || !std::isfinite(e.y))
            return false;
    }
    return true;
}

// No number in the JSON, nor in a value string, is NaN or infinite.
bool finiteJson(const QJsonValue &value)
{
    static const QRegularExpression nonFinite(QStringLiteral("nan|inf"),
                                              QRegularExpression::CaseInsensitiveOption);
    switch (value.type()) {
    case QJsonValue::Double:
        return std::isfinite(value.toDouble());
    case QJsonValue::String:
        return !value.toString().contains(nonFinite);
    case QJsonValue::Array:
        for (const QJsonValue &element : value.toArray()) {
            if (!finiteJson(element))
                return false;
        }
        return true;
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!finiteJson(it.value()))
                return false;
        }
        return true;
    }
    default:
        return true;
    }
}

// Both coordinates equal bit for bit (QPointF's own == allows a relative error).
bool samePoint(const QPointF &a, const QPointF &b)
{
    return a.x() == b.x() && a.y() == b.y();
}

// Every double property of the geometry and every control point is finite.
bool finiteState(ZGeometry *geometry)
{
    const QMetaObject *meta = geometry->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.userType() == QMetaType::Double &&
            !std::isfinite(property.read(geometry).toDouble()))
            return false;
    }
    for (int i = 0; i < geometry->controlPointCount(); ++i) {
        const QPointF p = geometry->controlPoint(i);
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    }
    return finitePath(geometry->path());
}

// A new geometry of that kind, with what its template sets before any point is placed.
std::unique_ptr<ZRectRefGeometry> createGeometry(const QString &kind)
{
    if (kind.startsWith(QLatin1String("rectangle")))
        return std::make_unique<ZRectangle>();
    if (kind == QLatin1String("ellipse"))
        return std::make_unique<ZShapeCircle>();
    if (kind == QLatin1String("polygon")) {
        auto polygon = std::make_unique<ZRegularPolygon>();
        polygon->setEdgeNum(6);
        polygon->setStarMode(false);
        polygon->setCurveRatio(0.3);
        return polygon;
    }
    if (kind == QLatin1String("star")) {
        auto star = std::make_unique<ZRegularPolygon>();
        star->setEdgeNum(7);
        star->setStarMode(true);
        star->setCurveRatio(0.2);
        return star;
    }
    if (kind.startsWith(QLatin1String("ring sector")))
        return std::make_unique<ZShapeAngleRing>();
    if (kind.startsWith(QLatin1String("ring")))
        return std::make_unique<ZCircleRing>();
    if (kind == QLatin1String("arc"))
        return std::make_unique<ZShapeArc>();
    if (kind == QLatin1String("pie"))
        return std::make_unique<ZShapeCircleSector>();
    return nullptr;
}

// Places the rectangle and moves the parameters away from their defaults, as a user would.
void shapeGeometry(const QString &kind, ZRectRefGeometry *g)
{
    g->setControlPoint(0, QPointF(10, 20));
    if (kind.endsWith(QLatin1String("mirrored")))
        g->setControlPoint(2, QPointF(-50, -30)); // width -60, height -50
    else
        g->setControlPoint(2, QPointF(130, 100)); // width 120, height 80

    if (kind.startsWith(QLatin1String("rectangle"))) {
        static_cast<ZRectangle *>(g)->setRadiu(12);
    } else if (kind == QLatin1String("star")) {
        g->setControlPoint(4, QPointF(70, 20 + 0.3 * 80)); // ratio 0.2
    } else if (kind == QLatin1String("ring")) {
        static_cast<ZCircleRing *>(g)->setInnerRadiu(25);
    } else if (kind == QLatin1String("ring mirrored")) {
        g->setControlPoint(4, QPointF(0, -5));
    } else if (kind.startsWith(QLatin1String("ring sector"))) {
        g->setControlPoint(6, QPointF(150, 30));
        g->setControlPoint(5, QPointF(20, 110));
        g->setControlPoint(4, QPointF(100, 50));
    } else if (kind == QLatin1String("arc")) {
        static_cast<ZShapeArc *>(g)->setStartAngle(300);
        static_cast<ZShapeArc *>(g)->setEndAngle(10);
    } else if (kind == QLatin1String("pie")) {
        g->setControlPoint(7, QPointF(0, 0)); // left edge to x 0
        g->setControlPoint(8, QPointF(140, 30));
        g->setControlPoint(9, QPointF(50, 100));
    }
}

} // namespace

class TestZRectRefGeometries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const char *uri = "ZekraGeomTest";
        qmlRegisterType<ZRectangle>(uri, 1, 0, "ZRectangle");
        qmlRegisterType<ZShapeCircle>(uri, 1, 0, "ZShapeCircle");
        qmlRegisterType<ZRegularPolygon>(uri, 1, 0, "ZRegularPolygon");
        qmlRegisterType<ZCircleRing>(uri, 1, 0, "ZCircleRing");
        qmlRegisterType<ZShapeAngleRing>(uri, 1, 0, "ZShapeAngleRing");
        qmlRegisterType<ZShapeArc>(uri, 1, 0, "ZShapeArc");
        qmlRegisterType<ZShapeCircleSector>(uri, 1, 0, "ZShapeCircleSector");
    }

    // The corner ratio starts out of range; the first move clamps it to 0.5, which turns a
    // square into a circle.
    void rectangleFirstMoveClampsRatio()
    {
        ZRectangle rectangle;
        rectangle.setControlPoint(0, QPointF(0, 0));
        QCOMPARE(rectangle.cornerRatio(), 0.5);
        QCOMPARE(rectangle.radiu(), 50.0);
        QCOMPARE(rectangle.maxRadiu(), 50.0);
        const QPainterPath path = rectangle.path();
        QVERIFY(near(path.boundingRect().topLeft(), QPointF(0, 0), 1e-9));
        QVERIFY(near(path.boundingRect().bottomRight(), QPointF(100, 100), 1e-9));
        QVERIFY(!path.contains(QPointF(4, 4)));
        QVERIFY(path.contains(QPointF(50, 1)));
    }

    // On a mirrored rectangle the handle sits inside from the right-hand point 0 and moving
    // it towards point 0 shrinks the corners.
    void rectangleMirroredHandle()
    {
        ZRectangle rectangle;
        rectangle.setControlPoint(0, QPointF(200, 0)); // width -100, height 100
        QCOMPARE(rectangle.rect().width(), -100.0);
        rectangle.setRadiu(20);
        QCOMPARE(rectangle.radiu(), 20.0);
        const QPointF handle = rectangle.controlPoint(4);
        QVERIFY(near(handle, QPointF(180, 0), 1e-9));
        QVERIFY(handle.x() < rectangle.controlPoint(0).x());

        const double before = rectangle.cornerRatio();
        rectangle.setControlPoint(4, QPointF(190, 0));
        QVERIFY(rectangle.cornerRatio() < before);
        QVERIFY(near(rectangle.radiu(), 10, 1e-9));
    }

    // Outside star mode the inner corners sit on the edges of the regular polygon; star mode
    // keeps them where they are and adds their handle.
    void polygonAndStar()
    {
        ZRegularPolygon polygon;
        polygon.setControlPoint(0, QPointF(10, 20));
        polygon.setControlPoint(2, QPointF(110, 100));
        polygon.setStarMode(false);
        const double innerRatio = std::cos(qDegreesToRadians(36.0)) * 0.5;
        QVERIFY(near(polygon.innerRatio(), innerRatio, 1e-12));
        QVERIFY(near(innerRatio, 0.4045, 1e-4));
        QCOMPARE(polygon.controlPointCount(), 4);

        const QList<QPointF> corners = polygon.polygonPoints();
        QCOMPARE(corners.size(), 5);
        QVERIFY(near(corners.first(), QPointF(60, 20), 1e-9));
        // Anchor 2 is vertex 1, the first inner corner: the middle of the first edge.
        QVERIFY(near(polygon.getAnchorPointByIndex(2), (corners.at(0) + corners.at(1)) / 2, 1e-9));
        QCOMPARE(polygon.getAnchorPointCount(), 11);
        QCOMPARE(polygon.getAnchorPointByIndex(11), QPointF(-1, -1));
        // Straight edges: the outline starts at the top vertex and spans the rectangle's top.
        const QPainterPath outline = polygon.path();
        QVERIFY(!outline.isEmpty());
        QVERIFY(near(outline.boundingRect().top(), 20, 1e-9));

        polygon.setStarMode(true);
        QVERIFY(near(polygon.innerRatio(), innerRatio, 1e-12));
        QCOMPARE(polygon.controlPointCount(), 5);
        QCOMPARE(polygon.polygonPoints().size(), 10);
        QVERIFY(near(polygon.controlPoint(4), QPointF(60, 20 + (0.5 - innerRatio) * 80), 1e-9));
    }

    void ellipseAnchors_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("ellipse") << QStringLiteral("ellipse");
        QTest::newRow("ring") << QStringLiteral("ring");
        QTest::newRow("ring sector") << QStringLiteral("ring sector");
    }

    void ellipseAnchors()
    {
        QFETCH(QString, kind);
        const std::unique_ptr<ZRectRefGeometry> g = createGeometry(kind);
        g->setControlPoint(2, QPointF(100, 50));
        QCOMPARE(g->getAnchorPointCount(), 9);
        QVERIFY(near(g->getAnchorPointByIndex(0), QPointF(50, 25), 1e-9));
        QVERIFY(near(g->getAnchorPointByIndex(1), QPointF(100, 25), 1e-9));
        QVERIFY(near(g->getAnchorPointByIndex(3), QPointF(50, 50), 1e-9));
        QCOMPARE(g->getAnchorPointByIndex(9), QPointF(-1, -1));
        QCOMPARE(g->getAnchorPointByIndex(-1), QPointF(-1, -1));
    }

    // The arc keeps its angles as written and sweeps up to the end through 0 degrees.
    void arcThroughZero()
    {
        ZShapeArc arc;
        arc.setStartAngle(300);
        arc.setEndAngle(10);
        QCOMPARE(arc.startAngle(), 300.0);
        arc.setStartAngle(400);
        QCOMPARE(arc.startAngle(), 400.0);
        arc.setStartAngle(300);

        const QPainterPath path = arc.path();
        const auto onCircle = [](double degrees) {
            const double a = qDegreesToRadians(degrees);
            return QPointF(50 + 50 * std::cos(a), 50 - 50 * std::sin(a));
        };
        // Qt's ellipse is made of Bezier curves, a little off the circle.
        QVERIFY(near(path.pointAtPercent(0), onCircle(300), 0.05));
        QVERIFY(near(path.pointAtPercent(1), onCircle(10), 0.05));
        // Half way along lies 335 degrees: a sweep of 70, not of -290.
        QVERIFY(near(path.pointAtPercent(0.5), onCircle(335), 1));
        QVERIFY(!arc.isClosed());
        QCOMPARE(arc.getAnchorPointCount(), 2);
        QVERIFY(near(arc.getAnchorPointByIndex(1), arc.controlPoint(5), 1e-9));
        QVERIFY(near(arc.getAnchorPointByIndex(1), onCircle(10), 0.05));
    }

    void wrappedAngles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("written");
        QTest::addColumn<double>("read");
        QTest::newRow("pie 400") << QStringLiteral("pie") << 400.0 << 40.0;
        QTest::newRow("pie -30") << QStringLiteral("pie") << -30.0 << 330.0;
        QTest::newRow("ring sector 400") << QStringLiteral("ring sector") << 400.0 << 40.0;
        QTest::newRow("ring sector -30") << QStringLiteral("ring sector") << -30.0 << 330.0;
    }

    void wrappedAngles()
    {
        QFETCH(QString, kind);
        QFETCH(double, written);
        QFETCH(double, read);
        const std::unique_ptr<ZRectRefGeometry> g = createGeometry(kind);
        QSignalSpy started(g.get(), SIGNAL(startAngleChanged()));
        QSignalSpy changed(g.get(), SIGNAL(controlPointChanged()));
        QVERIFY(g->setProperty("startAngle", written));
        QVERIFY(near(g->property("startAngle").toDouble(), read, 1e-9));
        QCOMPARE(started.count(), 1);
        QCOMPARE(changed.count(), 1);
        // The same value again changes nothing.
        QVERIFY(g->setProperty("startAngle", written));
        QCOMPARE(started.count(), 1);
    }

    void ringSectorInnerHandle_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("startAngle");
        QTest::addColumn<QPointF>("drag");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QPointF>("handle");
        const QRectF square(0, 0, 100, 100);
        const QRectF wide(0, 0, 200, 100);
        // A square's inner ellipse shrinks to its centre, where the handle then stays.
        QTest::newRow("beyond the centre")
            << square << 90.0 << QPointF(50, 70) << 0.0 << QPointF(50, 50);
        QTest::newRow("beyond the edge")
            << square << 90.0 << QPointF(60, -20) << 1.0 << QPointF(50, 0);
        QTest::newRow("between, square")
            << square << 90.0 << QPointF(40, 20) << 0.6 << QPointF(50, 20);
        QTest::newRow("between, wide")
            << wide << 0.0 << QPointF(175, 10) << 0.5 << QPointF(175, 50);
        QTest::newRow("beyond the centre, wide")
            << wide << 0.0 << QPointF(120, 90) << 0.0 << QPointF(150, 50);
        // Mirrored top to bottom, 90 degrees points down.
        QTest::newRow("mirrored") << QRectF(100, 100, -100, -100) << 90.0 << QPointF(50, 80) << 0.6
                                  << QPointF(50, 80);
    }

    // The inner ratio follows the handle along the line from the centre to the outer edge.
    void ringSectorInnerHandle()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, startAngle);
        QFETCH(QPointF, drag);
        QFETCH(double, ratio);
        QFETCH(QPointF, handle);
        ZShapeAngleRing ring;
        ring.setRect(rect);
        ring.setStartAngle(startAngle);
        QSignalSpy inner(&ring, &ZCircleRing::innerRadiuChanged);
        ring.setControlPoint(4, drag);
        QVERIFY2(near(ring.innerRatio(), ratio, 1e-6),
                 qPrintable(QString::number(ring.innerRatio())));
        QCOMPARE(inner.count(), 1);
        QVERIFY(near(ring.controlPoint(4), handle, 1e-4));
        // The outline starts at the handle, also when the inner ellipse is a point.
        QVERIFY(near(ring.path().elementAt(0), handle, 1e-4));
    }

    // The ring sector's inner ratio is saved on its own: the replayed handle 4 depends on the
    // start angle that handle 6 restores only afterwards.
    void ringSectorSavesInnerRatio()
    {
        ZShapeAngleRing ring;
        shapeGeometry(QStringLiteral("ring sector"), &ring);
        QJsonObject json;
        QVERIFY(ring.onSerialize(json, false));
        QVERIFY(json.value(QStringLiteral("innerradiurate")).isDouble());
        QCOMPARE(json.value(QStringLiteral("innerradiurate")).toDouble(), ring.innerRatio());

        ZShapeAngleRing loaded;
        QSignalSpy inner(&loaded, &ZCircleRing::innerRadiuChanged);
        QVERIFY(loaded.onSerialize(json, true));
        QVERIFY(near(loaded.innerRatio(), ring.innerRatio(), 1e-12));
        QVERIFY(inner.count() > 0);

        // Out of range values are clamped, values of another type ignored.
        json.insert(QStringLiteral("innerradiurate"), 3.5);
        ZShapeAngleRing clamped;
        clamped.onSerialize(json, true);
        QCOMPARE(clamped.innerRatio(), 1.0);
        json.remove(QStringLiteral("innerradiurate"));
        ZShapeAngleRing withoutRate;
        withoutRate.onSerialize(json, true);
        json.insert(QStringLiteral("innerradiurate"), QStringLiteral("0.25"));
        ZShapeAngleRing ignored;
        ignored.onSerialize(json, true);
        QCOMPARE(ignored.innerRatio(), withoutRate.innerRatio());
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind :
             { "rectangle", "rectangle mirrored", "ellipse", "polygon", "star", "ring",
               "ring mirrored", "ring sector", "ring sector mirrored", "arc", "pie" })
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    // Saving and loading into a fresh instance (set up as its template would) reproduces the
    // control points and the outline.
    void roundTrip()
    {
        QFETCH(QString, kind);
        const std::unique_ptr<ZRectRefGeometry> original = createGeometry(kind);
        shapeGeometry(kind, original.get());
        QJsonObject json;
        QVERIFY(original->onSerialize(json, false));
        QVERIFY(finiteJson(json));

        const std::unique_ptr<ZRectRefGeometry> loaded = createGeometry(kind);
        QSignalSpy changed(loaded.get(), &ZGeometry::controlPointChanged);
        QVERIFY(loaded->onSerialize(json, true));
        QVERIFY(changed.count() >= 1);

        QCOMPARE(loaded->controlPointCount(), original->controlPointCount());
        for (int i = 0; i < original->controlPointCount(); ++i) {
            QVERIFY2(near(loaded->controlPoint(i), original->controlPoint(i), 1e-9),
                     qPrintable(QStringLiteral("control point %1").arg(i)));
        }
        QVERIFY(!original->path().isEmpty());
        QVERIFY(near(loaded->path(), original->path(), 1e-9));
    }

    void parametersKeptExactly_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : { "rectangle", "ring", "star", "ring sector", "arc", "pie" })
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    // The parameters set through handles (a corner or inner ratio, the angles) come back from a
    // save bit for bit, also when a rectangle's handle stops at half the shorter side: after
    // the same resize the loaded geometry and the saved one have the very same handles and
    // outline.
    void parametersKeptExactly()
    {
        QFETCH(QString, kind);
        QRandomGenerator random(20261218);
        const auto between = [&random](double low, double high) {
            return low + random.generateDouble() * (high - low);
        };
        for (int k = 0; k < 300; ++k) {
            const std::unique_ptr<ZRectRefGeometry> original = createGeometry(kind);
            const QPointF topLeft(between(-500, 500), between(-500, 500));
            const QSizeF size(between(-300, 300), between(-300, 300));
            original->setControlPoint(0, topLeft);
            original->setControlPoint(2, topLeft + QPointF(size.width(), size.height()));
            // A handle anywhere along the side it runs on: past the middle of a thin
            // rectangle it stops at half the shorter side.
            const double along = between(0, 1);
            original->setControlPoint(
                4, topLeft + QPointF(size.width() * along, size.height() * along));
            // The last handle: the end angle of an arc, pie or ring sector.
            original->setControlPoint(original->controlPointCount() - 1,
                                      topLeft + QPointF(between(-300, 300), between(-300, 300)));
            QJsonObject json;
            QVERIFY(original->onSerialize(json, false));
            const std::unique_ptr<ZRectRefGeometry> loaded = createGeometry(kind);
            QVERIFY(loaded->onSerialize(json, true));

            const QPointF corner(between(-500, 500), between(-500, 500));
            for (ZRectRefGeometry *g : { original.get(), loaded.get() }) {
                g->setControlPoint(0, g->controlPoint(0) + QPointF(0.1, 0.3));
                g->setControlPoint(2, corner);
            }
            const QString where = QStringLiteral("case %1: rectangle %2,%3 %4x%5 handle at %6")
                                      .arg(k)
                                      .arg(topLeft.x(), 0, 'g', 17)
                                      .arg(topLeft.y(), 0, 'g', 17)
                                      .arg(size.width(), 0, 'g', 17)
                                      .arg(size.height(), 0, 'g', 17)
                                      .arg(along, 0, 'g', 17);
            for (int i = 0; i < original->controlPointCount(); ++i) {
                QVERIFY2(samePoint(loaded->controlPoint(i), original->controlPoint(i)),
                         qPrintable(where + QStringLiteral(", control point %1").arg(i)));
            }
            const QPainterPath path = original->path();
            const QPainterPath loadedPath = loaded->path();
            QCOMPARE(loadedPath.elementCount(), path.elementCount());
            for (int i = 0; i < path.elementCount(); ++i) {
                QVERIFY2(samePoint(loadedPath.elementAt(i), path.elementAt(i)),
                         qPrintable(where + QStringLiteral(", outline point %1").arg(i)));
            }
        }
    }

    void savedRatioRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("upper");
        QTest::newRow("rectangle")
            << QStringLiteral("rectangle") << QStringLiteral("cornerradiurate") << 0.5;
        QTest::newRow("ring") << QStringLiteral("ring") << QStringLiteral("innerradiurate") << 1.0;
        QTest::newRow("star") << QStringLiteral("star") << QStringLiteral("innerradiurate") << 0.5;
    }

    // A document is outside input: a saved ratio out of range is clamped, one that is not a
    // number is ignored, and without one (documents written before it was saved) the ratio
    // comes from the handle as before.
    void savedRatioRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(double, upper);
        const auto ratioOf = [&kind](ZRectRefGeometry *g) {
            if (kind == QLatin1String("rectangle"))
                return static_cast<ZRectangle *>(g)->cornerRatio();
            if (kind == QLatin1String("ring"))
                return static_cast<ZCircleRing *>(g)->innerRatio();
            return static_cast<ZRegularPolygon *>(g)->innerRatio();
        };
        const auto load = [&](const QJsonObject &json) {
            std::unique_ptr<ZRectRefGeometry> g = createGeometry(kind);
            QJsonObject copy = json;
            g->onSerialize(copy, true);
            return g;
        };
        const std::unique_ptr<ZRectRefGeometry> original = createGeometry(kind);
        shapeGeometry(kind, original.get());
        QJsonObject json;
        QVERIFY(original->onSerialize(json, false));
        QVERIFY(json.value(key).isDouble());
        QCOMPARE(ratioOf(load(json).get()), ratioOf(original.get()));

        json.insert(key, 3.5);
        QCOMPARE(ratioOf(load(json).get()), upper);
        json.insert(key, -1.0);
        QCOMPARE(ratioOf(load(json).get()), 0.0);
        json.remove(key);
        const double fromHandle = ratioOf(load(json).get());
        QVERIFY(std::abs(fromHandle - ratioOf(original.get())) < 1e-12);
        json.insert(key, QStringLiteral("0.25"));
        QCOMPARE(ratioOf(load(json).get()), fromHandle);
    }

    void savedAnglesRead_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : { "arc", "pie", "ring sector" })
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    // The saved angles are taken as saved; one that is not a number is ignored and the angle
    // comes from its handle, as in documents written without them.
    void savedAnglesRead()
    {
        QFETCH(QString, kind);
        const auto startOf = [](ZRectRefGeometry *g) {
            return g->property("startAngle").toDouble();
        };
        const std::unique_ptr<ZRectRefGeometry> original = createGeometry(kind);
        shapeGeometry(kind, original.get());
        QJsonObject json;
        QVERIFY(original->onSerialize(json, false));
        QVERIFY(json.value(QStringLiteral("startangle")).isDouble());
        QVERIFY(json.value(QStringLiteral("endangle")).isDouble());

        json.insert(QStringLiteral("startangle"), 123.456789012345678);
        std::unique_ptr<ZRectRefGeometry> loaded = createGeometry(kind);
        QVERIFY(loaded->onSerialize(json, true));
        QCOMPARE(startOf(loaded.get()), 123.456789012345678);

        json.insert(QStringLiteral("startangle"), QStringLiteral("45"));
        loaded = createGeometry(kind);
        QVERIFY(loaded->onSerialize(json, true));
        QVERIFY(std::abs(startOf(loaded.get()) - startOf(original.get())) < 1e-9);
    }

    void zeroSize_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("degenerate"); // "width", "height" or "edges"
        QTest::addColumn<int>("handle"); // -1: write the property instead
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");

        struct Move
        {
            const char *kind;
            int handle;
        };
        const Move moves[] = { { "rectangle", 4 },   { "star", 4 },        { "ring", 4 },
                               { "ring sector", 4 }, { "ring sector", 5 }, { "ring sector", 6 },
                               { "arc", 4 },         { "arc", 5 },         { "pie", 8 },
                               { "pie", 9 } };
        for (const char *degenerate : { "width", "height" }) {
            for (const Move &move : moves) {
                QTest::addRow("%s handle %d, zero %s", move.kind, move.handle, degenerate)
                    << QString::fromLatin1(move.kind) << QString::fromLatin1(degenerate)
                    << move.handle << QString() << QVariant();
            }
            struct Write
            {
                const char *kind;
                const char *property;
                double value;
            };
            const Write writes[] = { { "rectangle", "radiu", 20 },
                                     { "ring", "innerRadiu", 10 },
                                     { "ring sector", "innerRadiu", 10 },
                                     { "star", "innerRadiu", 10 } };
            for (const Write &write : writes) {
                QTest::addRow("%s %s, zero %s", write.kind, write.property, degenerate)
                    << QString::fromLatin1(write.kind) << QString::fromLatin1(degenerate) << -1
                    << QString::fromLatin1(write.property) << QVariant(write.value);
            }
        }
        QTest::newRow("polygon star mode off, no edges")
            << QStringLiteral("polygon") << QStringLiteral("edges") << -1
            << QStringLiteral("starMode") << QVariant(false);
        QTest::newRow("polygon handle 4, no edges")
            << QStringLiteral("polygon") << QStringLiteral("edges") << 4 << QString() << QVariant();
    }

    // A rectangle of zero width or height, or a polygon without edges, has no ratios to give:
    // the parameters keep their values, nothing stored becomes NaN or infinite, and the
    // outline comes back once the size does.
    void zeroSize()
    {
        QFETCH(QString, kind);
        QFETCH(QString, degenerate);
        QFETCH(int, handle);
        QFETCH(QString, property);
        QFETCH(QVariant, value);

        const std::unique_ptr<ZRectRefGeometry> g = createGeometry(kind);
        shapeGeometry(kind, g.get());
        const QPainterPath before = g->path();
        const QPointF topLeft = g->controlPoint(0);
        const QPointF bottomRight = g->controlPoint(2);

        if (degenerate == QLatin1String("width"))
            g->setControlPoint(2, QPointF(topLeft.x(), bottomRight.y()));
        else if (degenerate == QLatin1String("height"))
            g->setControlPoint(2, QPointF(bottomRight.x(), topLeft.y()));
        else
            QVERIFY(g->setProperty("edgeNum", 0));

        if (handle >= 0)
            g->setControlPoint(handle, QPointF(37, 61));
        else
            QVERIFY(g->setProperty(property.toLatin1().constData(), value));

        QVERIFY(finiteState(g.get()));
        QJsonObject json;
        g->onSerialize(json, false);
        QVERIFY(finiteJson(json));

        if (degenerate == QLatin1String("edges"))
            QVERIFY(g->setProperty("edgeNum", 6));
        else
            g->setControlPoint(2, bottomRight);
        QVERIFY(near(g->path(), before, 1e-9));
    }

    // Values that are not numbers are refused by the property writes.
    void nonFiniteWritesIgnored()
    {
        ZShapeCircleSector pie;
        pie.setStartAngle(qQNaN());
        pie.setEndAngle(qInf());
        QCOMPARE(pie.startAngle(), 90.0);
        QCOMPARE(pie.endAngle(), 180.0);
        ZRegularPolygon polygon;
        polygon.setCurveRatio(qQNaN());
        QCOMPARE(polygon.curveRatio(), 0.0);
        ZRectangle rectangle;
        rectangle.setControlPoint(2, QPointF(qInf(), 50));
        QCOMPARE(rectangle.rect(), QRectF(0, 0, 100, 100));
        QVERIFY(finiteState(&pie) && finiteState(&polygon) && finiteState(&rectangle));
    }

    // Template QML writes the properties; they read back as written.
    void qmlProperties()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml 2.15
            import ZekraGeomTest 1.0
            QtObject {
                property ZRectangle rectangle: ZRectangle { radiu: 20 }
                property ZRegularPolygon polygon: ZRegularPolygon {
                    edgeNum: 6; starMode: true; curveRatio: 0.25
                }
                property ZRegularPolygon unclamped: ZRegularPolygon {
                    Component.onCompleted: setInnerRadiu(0.7)
                }
                property ZShapeCircleSector pie: ZShapeCircleSector { startAngle: 400 }
                property ZShapeArc arc: ZShapeArc { startAngle: 300; endAngle: 10 }
                property ZShapeAngleRing ringSector: ZShapeAngleRing {
                    startAngle: 45; innerRadiu: 30
                }
            }
        )",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));

        const auto child = [&](const char *name) {
            return root->property(name).value<QObject *>();
        };
        QCOMPARE(child("rectangle")->property("radiu").toDouble(), 20.0);
        QCOMPARE(child("rectangle")->property("maxRadiu").toDouble(), 50.0);
        QCOMPARE(child("polygon")->property("edgeNum").toInt(), 6);
        QCOMPARE(child("polygon")->property("starMode").toBool(), true);
        QCOMPARE(child("polygon")->property("curveRatio").toDouble(), 0.25);
        auto *unclamped = qobject_cast<ZRegularPolygon *>(child("unclamped"));
        QVERIFY(unclamped);
        QCOMPARE(unclamped->innerRatio(), 0.7);
        QCOMPARE(unclamped->property("innerRadiu").toDouble(), 50.0);
        QCOMPARE(child("pie")->property("startAngle").toDouble(), 40.0);
        QCOMPARE(child("arc")->property("startAngle").toDouble(), 300.0);
        QCOMPARE(child("arc")->property("endAngle").toDouble(), 10.0);
        QCOMPARE(child("ringSector")->property("startAngle").toDouble(), 45.0);
        QCOMPARE(child("ringSector")->property("innerRadiu").toDouble(), 30.0);
    }
};

ZEKRA_TEST_MAIN(TestZRectRefGeometries)
#include "tst_zrectrefgeometries.moc"
