/*
 * Lets the pointer drag a geometry's control points, and paints these points with brackets around
 * the symbol. A press picks a point and the grab offset, and moves write straight into the
 * geometry, outside the history. A release or a lost grab leads to finishGesture(), which puts the
 * start state back and replays the end positions through ZEditHistory. An empty m_startPositions
 * means that the gesture has not moved anything yet, and both the moves and the finish rely on
 * that.
 */
#include "visuals/ShapeEditor/ZMobileShapeEditor.h"

#include "document/ZSymbol.h"
#include "document/geometry/ZGeometry.h"
#include "document/geometry/ZGeometryState.h"
#include "runtime/ZFinite.h"
#include "runtime/ZUiScale.h"
#include "runtime/ZekraCore.h"
#include "visuals/ShapeEditor/ZShapeEditing.h"
#include "visuals/ZEditHistory.h"
#include "visuals/ZPageViewHost.h"
#include "visuals/ZShape.h"

#include <QBrush>
#include <QColor>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QVector2D>

#include <cmath>

namespace {

// The side from a to b moved outwards by d, away from the point inside.
QLineF movedOut(const QPointF &a, const QPointF &b, const QPointF &inside, double d)
{
    QLineF side(a, b);
    // The normal is as long as the side, hence the division below, and a side of no length has
    // none. Which way it points depends on the order of a and b: for (0, 0) to (0, 10) it is (1,
    // 0), so with the inside at (5, 5) it is flipped, and d = 10 moves the side to x = -10.
    QLineF normal = side.normalVector();
    if (normal.length() <= 0)
        return side;
    QPointF n = (normal.p2() - normal.p1()) / normal.length();
    const QPointF mid = (a + b) / 2;
    if (QPointF::dotProduct(n, inside - mid) > 0)
        n = -n;
    return side.translated(n * d);
}

} // namespace

ZMobileShapeEditor::ZMobileShapeEditor(QQuickItem *parent)
    : ZEditor(QStringLiteral("ShapeEditor"), parent)
{
    setUsePaintedCanvas(true);
    // A QQuickItem accepts no mouse buttons by default, and without one no gesture could start.
    setAcceptedMouseButtons(Qt::LeftButton);
}

ZMobileShapeEditor::~ZMobileShapeEditor() = default;

ZShape *ZMobileShapeEditor::currentShape() const
{
    return qobject_cast<ZShape *>(target());
}

void ZMobileShapeEditor::onInstall(ZExplorer *)
{
    // A gesture left over from earlier use is dropped without being recorded.
    m_draggedIndex = -1;
    m_startPositions.clear();
}

void ZMobileShapeEditor::onUninstall(ZExplorer *) { }

void ZMobileShapeEditor::mousePressEvent(QMouseEvent *event)
{
    ZShape *shape = currentShape();
    ZGeometry *g = pressedGeometry(shape, event);
    if (!g)
        return;
    const double tolerance = 35.0 * zekraUiScale();
    m_draggedIndex = -1;
    // Starts at the tolerance, so points further away are never picked. The nearest point wins,
    // and a tie goes to the later index, which paint() draws on top.
    float best = float(tolerance);
    for (int i = 0; i < g->controlPointCount(); ++i) {
        if (!g->isControlPointEnable(i))
            continue;
        // Distances are measured in the editor's coordinates, so the reach of a finger does not
        // change with the scale of the shape.
        const QPointF h = mapFromItem(shape, g->controlPoint(i));
        const float d = QVector2D(h - event->localPos()).length();
        if (d > best)
            continue;
        best = d;
        m_draggedIndex = i;
        // Keeps the point from jumping under the finger: a handle at 100 grabbed at 103 stores -3,
        // and a move to 150 then puts it at 147.
        m_grabOffset = h - event->localPos();
        if (g->controlPointType(i) == ZGeometry::ZP_INNER && g->getActivityControlPoint() != i) {
            g->setActivityControlPoint(i);
            update();
        }
    }
}

void ZMobileShapeEditor::mouseMoveEvent(QMouseEvent *event)
{
    ZShape *shape = currentShape();
    ZGeometry *g = shape ? shape->geometry() : nullptr;
    if (m_draggedIndex < 0 || !g || m_draggedIndex >= g->controlPointCount())
        return;
    // Has to be read before the first setControlPoint() of the gesture; later moves find
    // m_startPositions filled and leave the state alone.
    if (m_startPositions.isEmpty())
        m_startState = ZGeometryState::read(g);
    if (!m_startPositions.contains(m_draggedIndex))
        m_startPositions.insert(m_draggedIndex, g->controlPoint(m_draggedIndex));
    const QPointF q = mapToItem(shape, event->localPos() + m_grabOffset);
    // A position that is not finite is dropped, and the point stays where it was.
    if (zIsFinite(q))
        g->setControlPoint(m_draggedIndex, q, 0, false);
    update();
}

void ZMobileShapeEditor::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    finishGesture();
}

void ZMobileShapeEditor::mouseUngrabEvent()
{
    // A gesture cut off (the grab went elsewhere) is recorded as at a release.
    finishGesture();
}

void ZMobileShapeEditor::finishGesture()
{
    ZShape *shape = currentShape();
    ZGeometry *g = shape ? shape->geometry() : nullptr;
    // Empty after a mere tap, or when the gesture was already finished, so nothing is recorded
    // then and a second call does no harm.
    if (g && !m_startPositions.isEmpty()) {
        const bool macro = m_startPositions.size() > 1;
        if (macro)
            ZEditHistory::current().beginMacro(QStringLiteral("modify geometry control points"));
        // The end positions are copied before the points are moved back, which would overwrite
        // them. A point dragged from 10 to 50 is noted as 50, set back to 10, and then taken to 50
        // by the command. Indexes the geometry no longer has are skipped.
        QMap<int, QPointF> current;
        for (auto it = m_startPositions.cbegin(); it != m_startPositions.cend(); ++it) {
            if (it.key() < g->controlPointCount())
                current.insert(it.key(), g->controlPoint(it.key()));
        }
        // Back to the state before the gesture (the points, and what the handle rules derived
        // from them), from which the commands record the moves.
        for (auto it = current.cbegin(); it != current.cend(); ++it)
            g->setControlPoint(it.key(), m_startPositions.value(it.key()), 0, false);
        ZGeometryState::restore(g, m_startState);
        for (auto it = current.cbegin(); it != current.cend(); ++it)
            ZEditHistory::current().modifyGeometryControlPointMerge(shape, it.key(), it.value(),
                                                                    -1);
        if (macro)
            ZEditHistory::current().endMacro();
    }
    m_startPositions.clear();
    m_startState = QJsonObject();
    m_draggedIndex = -1;
}

void ZMobileShapeEditor::paint(QPainter *painter)
{
    ZShape *shape = currentShape();
    ZSymbol *symbol = shape ? shape->symbolParent() : nullptr;
    if (!symbol)
        return;
    const double s = zekraUiScale();
    // Handles 0, 2, 4, 6: top-left, bottom-left, bottom-right, top-right, in view coordinates.
    ZPageViewHost *host = ZPageViewHost::installed();
    QQuickItem *view = host ? host->view() : nullptr;
    QPointF corners[4];
    // Without a host the view is null, and mapFromItem() then takes the points as scene
    // coordinates.
    for (int k = 0; k < 4; ++k)
        corners[k] = mapFromItem(view, handlePoint(symbol, 2 * k, false));
    const QPointF centre = (corners[0] + corners[1] + corners[2] + corners[3]) / 4;
    QLineF sides[4];
    for (int k = 0; k < 4; ++k)
        sides[k] = movedOut(corners[k], corners[(k + 1) % 4], centre, 10 * s);
    QPointF grown[4];
    for (int k = 0; k < 4; ++k) {
        // Corner k lies between side k - 1 and side k.
        QPointF x;
        // intersects() also yields the crossing beyond the ends of the sides, which is needed as
        // sides moved outwards no longer touch. With s = 1, a corner at (0, 0) of an upright box
        // grows to (-10, -10). Parallel sides, as in a collapsed box, have no crossing, and the
        // start of side k serves instead.
        if (sides[(k + 3) % 4].intersects(sides[k], &x) == QLineF::NoIntersection)
            x = sides[k].p1();
        grown[k] = x;
    }
    painter->save();
    QPen bracketPen(QColor(QStringLiteral("#d2d2d2")), int(6 * s), Qt::SolidLine, Qt::RoundCap);
    painter->setPen(bracketPen);
    painter->setBrush(Qt::NoBrush);
    for (int k = 0; k < 4; ++k) {
        const QPointF corner = grown[k];
        const QPointF nb[2] = { grown[(k + 3) % 4], grown[(k + 1) % 4] };
        QPointF ends[2];
        for (int j = 0; j < 2; ++j) {
            QLineF side(corner, nb[j]);
            const double len = side.length();
            // The arm is 20 long on sides over 24 and otherwise 4 shorter than the side, in scaled
            // units: a side of 30 gives 20, one of 22 gives 18. A negative result is clamped to 0
            // below.
            const double along = len > 24 * s ? 20 * s : len - 4 * s;
            if (len > 0)
                side.setLength(std::max(0.0, along));
            ends[j] = side.p2();
        }
        QPainterPath bracket(ends[0]);
        bracket.lineTo(corner);
        bracket.lineTo(ends[1]);
        painter->drawPath(bracket);
    }
    painter->restore();

    // The brackets need only the symbol, so they are painted even for a shape without geometry.
    ZGeometry *g = shape->geometry();
    if (!g)
        return;
    painter->save();
    QPen pen(Qt::black, 1.5 * s);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The path is mapped rather than the painter transformed, so the pen keeps its width whatever
    // the scale of the shape.
    painter->drawPath(mapPathToItem(this, shape, g->editRefPath()));
    painter->setBrush(Qt::white);
    for (int i = 0; i < g->controlPointCount(); ++i) {
        if (!g->isControlPointEnable(i))
            continue;
        const QPointF p = mapFromItem(shape, g->controlPoint(i));
        // Inner points are squares and the others circles, both 20 scaled units across, well
        // within the 35 units at which a press still picks them.
        if (g->controlPointType(i) == ZGeometry::ZP_INNER)
            painter->drawRect(
                QRect(int(p.x() - 10 * s), int(p.y() - 10 * s), int(20 * s), int(20 * s)));
        else
            painter->drawEllipse(p, 10 * s, 10 * s);
    }
    painter->restore();
}

#include "moc_ZMobileShapeEditor.cpp"
