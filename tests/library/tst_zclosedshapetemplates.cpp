// The closed-shape templates of the shipped library (rectangle, ellipse, polygons, rings, arc
// and pie, speech bubbles), made through the resource library as the designer and the
// program's own callers make them: the rectangle their creation arguments give (a plain
// rectangle, or the map of the rectangle creator) becomes the outline's reference rectangle,
// and the outline is the template's shape within it; the polygon takes the creator's points
// and closes; the regular polygon keeps its edge count and star mode as attributes of the
// shape through a save and a load.
#include "ZTestCompare.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/geometry/ZGeometry.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZCircleRing.h"
#include "visuals/CommonGeometry/ZCircleTail.h"
#include "visuals/CommonGeometry/ZRectRefGeometry.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/CommonGeometry/ZRectangleTail.h"
#include "visuals/CommonGeometry/ZRegularPolygon.h"
#include "visuals/CommonGeometry/ZRoundTail.h"
#include "visuals/CommonGeometry/ZShapeAngleRing.h"
#include "visuals/CommonGeometry/ZShapeArc.h"
#include "visuals/CommonGeometry/ZShapeCircle.h"
#include "visuals/CommonGeometry/ZShapeCircleSector.h"
#include "visuals/CommonGeometry/ZShapePolygon.h"
#include "visuals/ZStyleShape.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QPainterPath>
#include <QVariantMap>

#include <cmath>
#include <limits>
#include <memory>

namespace {

const QString kPolygonGuid = QStringLiteral("914A4E9F-ECB8-435F-90F6-B616A7439D01");
const QString kRegularPolygonGuid = QStringLiteral("24AECEED-859D-4D7F-8D55-5E3C6E98C886");

// Whether a geometry is of the template's class (several classes share their meta-object).
using GeometryKind = bool (*)(ZGeometry *);
template <class T> bool isA(ZGeometry *geometry)
{
    return dynamic_cast<T *>(geometry) != nullptr;
}

// The shipped library's template folder: library/Template of the source tree.
std::unique_ptr<ZStyleShape> createShape(const QString &guid, const QVariant &args)
{
    return std::unique_ptr<ZStyleShape>(
        qobject_cast<ZStyleShape *>(resource().createVisualByGuid(guid, args)));
}

// The point at the unit position (u, v) of rect.
QPointF at(const QRectF &rect, const QPointF &unit)
{
    return QPointF(rect.x() + unit.x() * rect.width(), rect.y() + unit.y() * rect.height());
}

using ZTestCompare::near;

QString describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

Q_DECLARE_METATYPE(GeometryKind)

class TestZClosedShapeTemplates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString library = ZekraCoreFixture::shippedTemplateFolder();
        QVERIFY2(QFileInfo(library).isDir(), qPrintable(library));
        QVERIFY(m_core.installTemplateCopy(library));
        QVERIFY(m_core.start());
    }

    void cleanupTestCase() { m_core.stop(); }

    // Inside and outside are unit positions of the reference rectangle that the outline
    // covers and leaves free: they tell square corners from rounded ones, a ring from a disc,
    // a pentagon from a decagon, where a pie's wedge and a bubble's tail lie.
    void outlineFillsTheGivenRectangle_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<GeometryKind>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<QPointF>>("inside");
        QTest::addColumn<QList<QPointF>>("outside");

        QTest::newRow("rectangle")
            << QStringLiteral("D81B7313-B027-46CE-8C77-933B38A28ACF")
            << GeometryKind(isA<ZRectangle>) << QStringLiteral("矩形")
            << QList<QPointF> { { 0.01, 0.01 }, { 0.99, 0.99 }, { 0.5, 0.5 } }
            << QList<QPointF> { { -0.01, 0.5 }, { 0.5, 1.01 } };
        QTest::newRow("ellipse") << QStringLiteral("246A12E6-8991-4342-B7EE-1A5284EA97EF")
                                 << GeometryKind(isA<ZShapeCircle>) << QStringLiteral("椭圆")
                                 << QList<QPointF> { { 0.5, 0.5 }, { 0.02, 0.5 }, { 0.5, 0.98 } }
                                 << QList<QPointF> { { 0.05, 0.05 }, { 0.95, 0.95 } };
        // A pentagon: its top corner at the top middle, no corner at the right-hand middle
        // (where a ten-cornered outline would have one).
        QTest::newRow("regular polygon")
            << kRegularPolygonGuid << GeometryKind(isA<ZRegularPolygon>)
            << QStringLiteral("正多边形") << QList<QPointF> { { 0.5, 0.02 }, { 0.5, 0.5 } }
            << QList<QPointF> { { 0.1, 0.05 }, { 0.99, 0.5 }, { 0.5, 0.99 } };
        QTest::newRow("ring") << QStringLiteral("F6712D2E-E79C-40E0-9348-C4668C5BFBA2")
                              << GeometryKind(isA<ZCircleRing>) << QStringLiteral("圆环")
                              << QList<QPointF> { { 0.5, 0.05 }, { 0.05, 0.5 } }
                              << QList<QPointF> { { 0.5, 0.5 }, { 0.05, 0.05 } };
        // Three quarters of the ring, open towards the lower right.
        QTest::newRow("ring sector")
            << QStringLiteral("58BBE68F-E8F8-4107-8BDC-45740972C6D8")
            << GeometryKind(isA<ZShapeAngleRing>) << QStringLiteral("扇环")
            << QList<QPointF> { { 0.5, 0.05 }, { 0.05, 0.5 }, { 0.4, 0.95 }, { 0.95, 0.45 } }
            << QList<QPointF> { { 0.5, 0.5 }, { 0.85, 0.85 } };
        // The ellipse less a wedge on the right.
        QTest::newRow("pie") << QStringLiteral("65599F10-F96D-4FEB-B0CA-581637A920FF")
                             << GeometryKind(isA<ZShapeCircleSector>) << QStringLiteral("扇形")
                             << QList<QPointF> { { 0.1, 0.5 }, { 0.5, 0.1 }, { 0.5, 0.9 } }
                             << QList<QPointF> { { 0.9, 0.5 } };
        // The speech bubbles' tails point below the rectangle.
        QTest::newRow("rectangle bubble")
            << QStringLiteral("F31896CB-AB50-45F0-A18B-72F0A3FE1B12")
            << GeometryKind(isA<ZRectangleTail>) << QStringLiteral("矩形标注")
            << QList<QPointF> { { 0.01, 0.01 }, { 0.5, 0.5 }, { 0.27, 1.1 } }
            << QList<QPointF> { { 0.75, 1.1 } };
        QTest::newRow("rounded bubble")
            << QStringLiteral("710DB2B3-4397-48A9-B6E9-A61DE3B88875")
            << GeometryKind(isA<ZRoundTail>) << QStringLiteral("圆角矩形标注")
            << QList<QPointF> { { 0.5, 0.5 }, { 0.28, 1.1 } }
            << QList<QPointF> { { 0.005, 0.005 }, { 0.75, 1.1 } };
        QTest::newRow("ellipse bubble")
            << QStringLiteral("7E3EE5E0-6C53-4452-AF71-67DD75F547C8")
            << GeometryKind(isA<ZCircleTail>) << QStringLiteral("椭圆标注")
            << QList<QPointF> { { 0.5, 0.5 }, { 1.04, 1.13 } }
            << QList<QPointF> { { 0.05, 0.05 }, { 0.1, 1.1 } };
    }

    void outlineFillsTheGivenRectangle()
    {
        QFETCH(QString, guid);
        QFETCH(GeometryKind, kind);
        QFETCH(QString, name);
        QFETCH(QList<QPointF>, inside);
        QFETCH(QList<QPointF>, outside);

        // The program's callers pass a rectangle; the rectangle creator a map holding one.
        const QRectF given(40, 30, 200, 120);
        const QVariantMap creatorArgs { { QStringLiteral("rect"), given },
                                        { QStringLiteral("start"), given.bottomRight() },
                                        { QStringLiteral("end"), given.topLeft() },
                                        { QStringLiteral("complete"), true } };
        for (const QVariant &args : { QVariant(given), QVariant(creatorArgs) }) {
            auto shape = createShape(guid, args);
            QVERIFY(shape);
            QVERIFY(kind(shape->geometry()));
            QCOMPARE(shape->name(), name);
            auto *geometry = static_cast<ZRectRefGeometry *>(shape->geometry());
            QVERIFY2(near(geometry->rect(), given, 1e-9), qPrintable(describe(geometry->rect())));
            const QPainterPath outline = geometry->path();
            for (const QPointF &unit : inside)
                QVERIFY2(
                    outline.contains(at(given, unit)),
                    qPrintable(QStringLiteral("(%1, %2) not covered").arg(unit.x()).arg(unit.y())));
            for (const QPointF &unit : outside)
                QVERIFY2(
                    !outline.contains(at(given, unit)),
                    qPrintable(QStringLiteral("(%1, %2) covered").arg(unit.x()).arg(unit.y())));
        }
    }

    // The arc is open: it draws a line, not an area, and its ends are the handles of its
    // angles.
    void arcIsTheUpperHalfOfTheEllipse()
    {
        const QRectF given(40, 30, 200, 120);
        auto shape = createShape(QStringLiteral("5B899506-207A-4689-A61F-EF0E76B2D576"), given);
        QVERIFY(shape);
        auto *arc = dynamic_cast<ZShapeArc *>(shape->geometry());
        QVERIFY(arc);
        QCOMPARE(shape->name(), QStringLiteral("弧线"));
        QVERIFY(!arc->isClosed());
        QVERIFY(near(arc->rect(), given, 1e-9));
        const QRectF box = arc->path().boundingRect();
        QVERIFY2(qAbs(box.left() - given.left()) < 0.5 && qAbs(box.right() - given.right()) < 0.5,
                 qPrintable(describe(box)));
        QVERIFY2(qAbs(box.top() - given.top()) < 0.5 &&
                     qAbs(box.bottom() - given.center().y()) < 0.5,
                 qPrintable(describe(box)));
    }

    // Arguments without a usable rectangle leave the reference rectangle as it was: a step
    // of another creator, an empty argument, a rectangle that is not a number.
    void unusableArgumentsKeepTheRectangle_data()
    {
        QTest::addColumn<QVariant>("args");

        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("no rectangle") << QVariant(
            QVariantMap { { QStringLiteral("points"), QVariantList { QPointF(1, 2) } } });
        QTest::newRow("empty text") << QVariant(QString());
        QTest::newRow("number") << QVariant(12);
        QTest::newRow("not a number")
            << QVariant(QVariantMap { { QStringLiteral("rect"), QRectF(nan, 0, 10, 10) } });
    }

    void unusableArgumentsKeepTheRectangle()
    {
        QFETCH(QVariant, args);
        const QRectF given(40, 30, 200, 120);
        auto shape = createShape(QStringLiteral("D81B7313-B027-46CE-8C77-933B38A28ACF"), given);
        QVERIFY(shape);
        shape->setArgs(args);
        QVERIFY(near(static_cast<ZRectRefGeometry *>(shape->geometry())->rect(), given, 1e-9));
    }

    // The polygon creator's points: every step shows the figure closed back to its first
    // point, so the user sees the area that is drawn.
    void polygonClosesThroughTheCreatorsPoints()
    {
        const QList<QPointF> corners { { 100, 100 }, { 300, 120 }, { 200, 260 } };
        QVariantList points;
        for (const QPointF &p : corners)
            points.append(p);
        auto shape = createShape(kPolygonGuid,
                                 QVariantMap { { QStringLiteral("points"), points.mid(0, 2) },
                                               { QStringLiteral("complete"), false } });
        QVERIFY(shape);
        auto *polygon = dynamic_cast<ZShapePolygon *>(shape->geometry());
        QVERIFY(polygon);
        QCOMPARE(shape->name(), QStringLiteral("多边形"));
        QCOMPARE(polygon->controlPointCount(), 2);

        shape->setArgs(QVariantMap { { QStringLiteral("points"), points },
                                     { QStringLiteral("complete"), true } });
        QVERIFY(polygon->isClosed());
        QCOMPARE(polygon->controlPointCount(), 3);
        for (int i = 0; i < corners.size(); ++i)
            QCOMPARE(polygon->controlPoint(i), corners.at(i));
        QVERIFY(polygon->path().contains(QPointF(200, 150)));
        QVERIFY(!polygon->path().contains(QPointF(120, 200)));

        // A single point, or a point that is not a number, is no polygon: the figure stays.
        shape->setArgs(QVariantMap { { QStringLiteral("points"), points.mid(0, 1) } });
        QCOMPARE(polygon->controlPointCount(), 3);
        QVariantList broken = points;
        broken[1] = QPointF(std::numeric_limits<double>::infinity(), 0);
        shape->setArgs(QVariantMap { { QStringLiteral("points"), broken } });
        QCOMPARE(polygon->controlPointCount(), 3);
        QCOMPARE(polygon->controlPoint(1), corners.at(1));
    }

    // The edge count and star mode are attributes of the shape: the geometry does not save
    // them, the shape's attributes do. A count from a document is kept within 3 and 100.
    void regularPolygonKeepsItsAttributes()
    {
        const QRectF given(0, 0, 200, 200);
        auto shape = createShape(kRegularPolygonGuid, given);
        QVERIFY(shape);
        auto *polygon = dynamic_cast<ZRegularPolygon *>(shape->geometry());
        QVERIFY(polygon);
        QObject *attributes = shape->attribute();
        QVERIFY(attributes);
        QCOMPARE(polygon->edgeNum(), 5);
        QVERIFY(!polygon->starMode());
        QCOMPARE(polygon->polygonPoints().size(), 5);

        QVERIFY(attributes->setProperty("edgeNum", 6));
        QVERIFY(attributes->setProperty("starMode", true));
        QCOMPARE(polygon->edgeNum(), 6);
        QVERIFY(polygon->starMode());
        QCOMPARE(polygon->polygonPoints().size(), 12);

        QJsonObject saved;
        QVERIFY(shape->onSerialize(saved, false));
        auto loaded = createShape(kRegularPolygonGuid, QVariant());
        QVERIFY(loaded);
        QVERIFY(loaded->onSerialize(saved, true));
        auto *loadedPolygon = dynamic_cast<ZRegularPolygon *>(loaded->geometry());
        QVERIFY(loadedPolygon);
        QCOMPARE(loadedPolygon->edgeNum(), 6);
        QVERIFY(loadedPolygon->starMode());
        QCOMPARE(loadedPolygon->polygonPoints(), polygon->polygonPoints());

        QVERIFY(attributes->setProperty("edgeNum", 1 << 30));
        QCOMPARE(polygon->edgeNum(), 100);
        QVERIFY(attributes->setProperty("edgeNum", 0));
        QCOMPARE(polygon->edgeNum(), 3);
    }

private:
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZClosedShapeTemplates)
#include "tst_zclosedshapetemplates.moc"
