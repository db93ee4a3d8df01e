// The handle rules of the built-in geometries clamp and derive state (a corner ratio stops at
// its cap, a curve handle turns the opposite one with it): every point of each geometry,
// dragged as the selector's handle editor drags it (one merging command per move), is undone
// to the shape it started from and redone to the shape the drag made, compared as the shape's
// JSON (numbers, also those inside value strings such as "point(x,y)", to the last few bits of
// a double: a handle whose saved form is its position while the geometry keeps a ratio, the
// rounded rectangle's corner, reads back within a unit in the last place).
#include "ZHistoryReplay.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/geometry/ZGeometry.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZBezierArc.h"
#include "visuals/CommonGeometry/ZCircleRing.h"
#include "visuals/CommonGeometry/ZCircleTail.h"
#include "visuals/CommonGeometry/ZCubicLine.h"
#include "visuals/CommonGeometry/ZPolygonArrow.h"
#include "visuals/CommonGeometry/ZQuadLine.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/CommonGeometry/ZRectangleTail.h"
#include "visuals/CommonGeometry/ZRegularPolygon.h"
#include "visuals/CommonGeometry/ZRoundArrow.h"
#include "visuals/CommonGeometry/ZRoundTail.h"
#include "visuals/CommonGeometry/ZShapeAngleRing.h"
#include "visuals/CommonGeometry/ZShapeArc.h"
#include "visuals/CommonGeometry/ZShapeBezier.h"
#include "visuals/CommonGeometry/ZShapeCircleSector.h"
#include "visuals/CommonGeometry/ZShapeLine.h"
#include "visuals/ZShape.h"

#include <QJsonObject>
#include <QUndoStack>

#include <functional>
#include <memory>

namespace {

using Factory = std::function<ZGeometry *()>;

// Relative difference up to which two numbers of a state count as equal.
constexpr double kTolerance = 1e-12;

// A geometry of class T fitted into a box with coordinates that are not whole numbers.
template <typename T> Factory fitted()
{
    return [] {
        auto *geometry = new T();
        geometry->resetEditorRect(QRectF(10.25, 20.125, 213.3333333333, 131.7071067811), false);
        return geometry;
    };
}

// A curve of three nodes whose handles lie at full double precision.
ZGeometry *curve()
{
    auto *geometry = new ZShapeBezier();
    const auto node = [](QPointF anchor, QPointF in, QPointF out) {
        return QVariantList { anchor, in, out };
    };
    const QVariantList nodes {
        node({ 10.1, 20.2 }, { 0.3, 40.4 }, { 30.5, 0.6 }),
        node({ 1015.9179406756377, 310.33333333333 }, { 950.123456789, 290.987654321 },
             { 1081.712345678, 329.6789012345 }),
        node({ 1400.7, 120.1 }, { 1350.2, 60.3 }, { 1450.4, 180.5 }),
    };
    QMetaObject::invokeMethod(geometry, "setPoints", Q_ARG(QVariant, QVariant(nodes)),
                              Q_ARG(bool, false));
    return geometry;
}

} // namespace

Q_DECLARE_METATYPE(Factory)

class TestZGeometryHandleUndo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase() { m_core.stop(); }
    void cleanup() { history().undoStack()->clear(); }

    void dragUndoesExactly_data()
    {
        QTest::addColumn<Factory>("make");
        QTest::addColumn<QList<QPointF>>("path");

        const struct
        {
            const char *name;
            Factory make;
        } geometries[] = {
            { "rounded rectangle", fitted<ZRectangle>() },
            { "ring", fitted<ZCircleRing>() },
            { "regular polygon", fitted<ZRegularPolygon>() },
            { "ring sector", fitted<ZShapeAngleRing>() },
            { "arc", fitted<ZShapeArc>() },
            { "pie", fitted<ZShapeCircleSector>() },
            { "circle callout", fitted<ZCircleTail>() },
            { "rectangle callout", fitted<ZRectangleTail>() },
            { "rounded callout", fitted<ZRoundTail>() },
            { "polygon arrow", fitted<ZPolygonArrow>() },
            { "round arrow", fitted<ZRoundArrow>() },
            { "bent arc", fitted<ZBezierArc>() },
            { "cubic line", fitted<ZCubicLine>() },
            { "quadratic line", fitted<ZQuadLine>() },
            { "line", fitted<ZShapeLine>() },
            { "curve", curve },
        };
        const struct
        {
            const char *name;
            QList<QPointF> path;
        } drags[] = {
            { "inside", { { 1.5, 1.25 }, { 3.1, 2.7 } } },
            { "past the caps",
              { { 120.3, 0.1 },
                { 360.7, 60.2 },
                { -300.9, 300.4 },
                { -400.6, -200.2 },
                { 10.3, 8.1 } } },
        };
        for (const auto &geometry : geometries) {
            for (const auto &drag : drags)
                QTest::addRow("%s, %s", geometry.name, drag.name) << geometry.make << drag.path;
        }
    }

    void dragUndoesExactly()
    {
        QFETCH(Factory, make);
        QFETCH(QList<QPointF>, path);

        std::unique_ptr<ZShape> shape(ZShape::createShape(make(), QStringLiteral("Style")));
        QVERIFY(shape && shape->geometry());
        ZGeometry *geometry = shape->geometry();
        const auto json = [&shape] {
            QJsonObject state;
            shape->onSerialize(state, false);
            return state;
        };

        int changed = 0;
        const int count = geometry->controlPointCount();
        QVERIFY(count > 0);
        for (int index = 0; index < count; ++index) {
            const QJsonObject before = json();
            const QPointF start = geometry->controlPoint(index);
            const int steps = history().undoStack()->index();
            // One drag: every move a command with the drag's merge id.
            const qlonglong mergeId = 1000 + index;
            for (const QPointF &offset : path)
                history().modifyGeometryControlPointMerge(shape.get(), index, start + offset,
                                                          mergeId);
            const QJsonObject after = json();
            if (after == before)
                continue;
            ++changed;
            QCOMPARE(history().undoStack()->index(), steps + 1);
            QString failure;
            history().undo();
            QVERIFY2(ZHistoryReplay::same(before, json(),
                                          QStringLiteral("point %1 undone").arg(index), kTolerance,
                                          &failure),
                     qPrintable(failure));
            history().redo();
            QVERIFY2(ZHistoryReplay::same(after, json(),
                                          QStringLiteral("point %1 redone").arg(index), kTolerance,
                                          &failure),
                     qPrintable(failure));
            history().undo();
        }
        QVERIFY(changed > 0);
    }

private:
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZGeometryHandleUndo)
#include "tst_zgeometryhandleundo.moc"
