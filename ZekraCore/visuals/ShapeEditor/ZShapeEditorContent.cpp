/*
 * Draws the handles and outline of the current shape and translates mouse and hover input into
 * edit signals. A press picks a point, or with Alt inserts or removes one; moves and the release
 * go through applyMove, which constrains the position and reports it, and editEnd closes the
 * gesture. m_draggedIndex links these steps and is -1 while nothing is dragged. Point positions
 * are written here only with directModify on; otherwise that is left to the receivers of the
 * signals. Distances are measured in this item's coordinates, while the geometry's points are in
 * the shape's, so positions are mapped between the two.
 */
#include "visuals/ShapeEditor/ZShapeEditorContent.h"

#include "document/ZDesignSelection.h"
#include "document/ZEditor.h"
#include "document/ZSymbol.h"
#include "document/geometry/ZGeometry.h"
#include "runtime/ZFinite.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZShapeLine.h"
#include "visuals/ShapeEditor/ZShapeEditing.h"
#include "visuals/ZPageViewHost.h"
#include "visuals/ZShape.h"

#include <QBrush>
#include <QColor>
#include <QDebug>
#include <QHoverEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QVector2D>
#include <QVector>

#include <cmath>

namespace {

// Both limits are compared with distances in this item's coordinates, so the reach of a handle
// does not depend on the scale of the shape.
const double kGrabDistance = 12.0;
const double kClickDistance = 5.0;

float distance(const QPointF &a, const QPointF &b)
{
    return QVector2D(a - b).length();
}

// A finite sign: a zero extent counts as positive.
double signOf(double v)
{
    return v < 0 ? -1.0 : 1.0;
}

} // namespace

ZShapeEditorContent::ZShapeEditorContent(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setSize(QSizeF(1, 1));
    setContentsSize(QSize(1, 1));
    setAntialiasing(true);
    // Other buttons are not delivered to this item, so they stay available to the items beneath
    // it.
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
}

ZShapeEditorContent::~ZShapeEditorContent()
{
    disconnect(m_resizeConnection);
    disconnect(m_targetConnection);
    disconnect(m_geometryConnection);
}

ZEditor *ZShapeEditorContent::editor() const
{
    return m_editor.data();
}

void ZShapeEditorContent::setEditor(ZEditor *editor)
{
    // The former editor has to be let go first, or its size and target changes would still reach
    // this item. With a null editor nothing is connected again and the item keeps its last size.
    disconnect(m_resizeConnection);
    disconnect(m_targetConnection);
    m_editor = editor;
    if (editor) {
        onEditorSizeChanged();
        m_resizeConnection =
            connect(editor, &ZEditor::resize, this, &ZShapeEditorContent::onEditorSizeChanged);
        m_targetConnection =
            connect(editor, &ZEditor::targetChanged, this, &ZShapeEditorContent::onTargetChanged);
    }
    emit editorChanged();
}

ZShape *ZShapeEditorContent::shape() const
{
    return m_shape.data();
}

void ZShapeEditorContent::setShape(ZShape *shape)
{
    m_shape = shape;
    followGeometry(shape ? shape->geometry() : nullptr);
    emit shapeChanged();
}

void ZShapeEditorContent::followGeometry(ZGeometry *geometry)
{
    // One geometry at most is followed: without this step a replaced geometry would still cause
    // repaints. Disconnecting an empty connection does no harm.
    disconnect(m_geometryConnection);
    if (geometry)
        m_geometryConnection = connect(geometry, &ZGeometry::controlPointChanged, this,
                                       &ZShapeEditorContent::onShapeGeometryControlPointChanged);
}

void ZShapeEditorContent::setDirectModify(bool on)
{
    m_directModify = on;
    emit directModifyChanged();
}

void ZShapeEditorContent::setCanAddControlPoint(bool on)
{
    m_canAddControlPoint = on;
    emit canAddControlPointChanged();
}

void ZShapeEditorContent::onTargetChanged()
{
    // The index refers to a point of the former target's geometry; kept, it would let the next
    // move drag an unrelated point of the new one.
    m_draggedIndex = -1;
    if (!currentShape())
        qDebug() << "shape editor's target must be a shape!!!";
}

void ZShapeEditorContent::onEditorSizeChanged()
{
    if (!m_editor)
        return;
    // Fractions are cut off so that the item and its contents get the same whole size: an editor
    // 640.7 wide gives 640 for both.
    const int w = int(m_editor->width());
    const int h = int(m_editor->height());
    setSize(QSizeF(w, h));
    setContentsSize(QSize(w, h));
}

void ZShapeEditorContent::onShapeGeometryControlPointChanged()
{
    update();
}

ZShape *ZShapeEditorContent::currentShape() const
{
    // A shape set explicitly wins over the editor's target. Both are guarded pointers, so a
    // destroyed shape reads as null and the lookup falls through to the target.
    if (m_shape)
        return m_shape.data();
    if (m_editor)
        return qobject_cast<ZShape *>(m_editor->target());
    return nullptr;
}

int ZShapeEditorContent::nearestPoint(ZShape *shape, const QPointF &pos, bool enabledOnly) const
{
    ZGeometry *g = shape->geometry();
    // The limit shrinks to each hit, and an equal distance still replaces it: points at distances
    // 9, 6 and 6 give index 2, and a point at exactly 12 is still found.
    float best = float(kGrabDistance);
    int found = -1;
    for (int i = 0; i < g->controlPointCount(); ++i) {
        if (enabledOnly && !g->isControlPointEnable(i))
            continue;
        const float d = distance(pos, mapFromItem(shape, g->controlPoint(i)));
        if (d <= best) {
            best = d;
            found = i;
        }
    }
    return found;
}

void ZShapeEditorContent::mousePressEvent(QMouseEvent *event)
{
    ZShape *shape = currentShape();
    ZGeometry *g = pressedGeometry(shape, event);
    if (!g)
        return;
    // Set only for an accepted press; mouseUngrabEvent uses it to tell an open gesture from a
    // finished one.
    m_pressed = true;

    // The extents are taken before the drag changes anything, so that a Shift drag keeps the
    // proportions of the start of the gesture. A line is measured between points 0 and 1, other
    // geometries between 0 and 2, the opposite corners applyMove works with. Fractions are
    // dropped: corners (10, 10) and (110.6, 60) give 100 and 50.
    if (g->canEqualRadioModify()) {
        const QPointF a = g->controlPoint(0);
        const QPointF b = g->controlPoint(dynamic_cast<ZShapeLine *>(g) ? 1 : 2);
        m_refWidth = int(std::abs(b.x() - a.x()));
        m_refHeight = int(std::abs(b.y() - a.y()));
    } else {
        m_refWidth = 100;
        m_refHeight = 100;
    }
    m_draggedIndex = -1;
    m_pressPos = event->localPos();

    // Works as nearestPoint does for enabled points, but also remembers the last inner point that
    // was closest when the loop reached it. A closer point of another type found later takes over
    // m_draggedIndex and leaves nearestInner alone. Activation happens inside the loop, so the
    // enable checks of the indexes that follow run with the new active point.
    float best = float(kGrabDistance);
    int nearestInner = -1;
    for (int i = 0; i < g->controlPointCount(); ++i) {
        if (!g->isControlPointEnable(i))
            continue;
        const float d = distance(event->localPos(), mapFromItem(shape, g->controlPoint(i)));
        if (d > best)
            continue;
        best = d;
        m_draggedIndex = i;
        if (g->controlPointType(i) == ZGeometry::ZP_INNER) {
            nearestInner = i;
            if (g->getActivityControlPoint() != i) {
                g->setActivityControlPoint(i);
                update();
            }
        }
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool alt = (mods & Qt::AltModifier) && m_canAddControlPoint;
    // Control or Alt prefers the inner point to a handle lying closer. With inner point 3 at
    // distance 6 and handle 4 at distance 2, a plain press drags 4, and a press with Control drags
    // 3.
    if (nearestInner >= 0 && ((mods & Qt::ControlModifier) || alt))
        m_draggedIndex = nearestInner;

    if (!alt)
        return;
    const QPointF p = mapToItem(shape, event->localPos());
    // Alt away from any point asks for an insertion; Alt on a point asks for its removal.
    if (m_draggedIndex < 0) {
        int idx = -1;
        int idxEx = -1;
        // Only a real position inserts; a test that succeeds without one is a plain press.
        if (g->insertControlPointTest(p, false, idx, idxEx) && idx >= 0) {
            const QPointer<ZShape> guard(shape);
            emit insertControlPoint(shape, idx, idxEx, p);
            // A receiver may have taken the shape or its geometry away.
            if (!guard || guard->geometry() != g)
                return;
            g->setActivityControlPoint(idx);
            // On a curve the drag goes on with the handle after the new anchor, not with the
            // anchor: for an anchor inserted at 3 the following moves pull point 4.
            m_draggedIndex = g->isCurve() ? idx + 1 : idx;
            update();
        }
        return;
    }
    int sub = 0;
    QPointF anchor, c1, c2;
    // Hover makes this same call merely to choose a cursor, so the removal itself is left to the
    // receiver of the signal. The index is reset after the signal, which still needs it, and
    // m_removedOnPress then keeps the release from passing for a click that selects the symbol.
    if (g->removeControlPoint(m_draggedIndex, sub, true, anchor, c1, c2)) {
        emit removeControlPoint(shape, m_draggedIndex);
        m_draggedIndex = -1;
        m_removedOnPress = true;
    }
}

void ZShapeEditorContent::mouseMoveEvent(QMouseEvent *event)
{
    ZShape *shape = currentShape();
    if (m_draggedIndex < 0 || !shape || !shape->geometry())
        return;
    applyMove(shape, m_draggedIndex, event->localPos(), event->modifiers() & Qt::ShiftModifier,
              false, int(event->modifiers()));
}

// Shared by move and release. The range check matters because the geometry may have lost points
// since the press fixed the index.
void ZShapeEditorContent::applyMove(ZShape *shape, int index, const QPointF &pos, bool shift,
                                    bool end, int modifiers)
{
    ZGeometry *g = shape->geometry();
    if (!g || index < 0 || index >= g->controlPointCount())
        return;
    QPointF p = mapToItem(shape, pos);
    if (shift && g->canEqualRadioModify()) {
        if (dynamic_cast<ZShapeLine *>(g)) {
            if (index == 0 || index == 1) {
                // The other end of the line stays fixed and serves as the pivot.
                const QPointF o = g->controlPoint(1 - index);
                QLineF line(o, p);
                const double angle = line.angle();
                double snapped = 0;
                // Each multiple of 45 degrees takes the angles up to 22.5 on either side: 50
                // becomes 45. Angles below 22.5 or from 337.5 up match no step and keep the
                // initial 0, so 350 becomes 0. Setting the angle turns the line about its start
                // and keeps its length.
                for (int c = 45; c < 360; c += 45) {
                    if (angle >= c - 22.5 && angle < c + 22.5)
                        snapped = c;
                }
                line.setAngle(snapped);
                p = line.p2();
            }
        } else if (index >= 0 && index <= 3) {
            // The corner opposite the dragged one stays fixed: 0 pairs with 2 and 1 with 3.
            const QPointF o = g->controlPoint((index + 2) % 4);
            const double w = m_refWidth;
            const double h = m_refHeight;
            // A zero reference extent leaves that point where the pointer put it.
            if (w > 0 && h > 0) {
                // The larger of the two ratios scales both sides, and each sign keeps the side of
                // the fixed corner the pointer is on. With a 100 by 50 reference, the fixed corner
                // at (0, 0) and the pointer at (150, -60), the ratios are 1.5 and -1.2, and the
                // point becomes (150, -75).
                const double sx = (p.x() - o.x()) / w;
                const double sy = (p.y() - o.y()) / h;
                const double m = std::max(std::abs(sx), std::abs(sy));
                p = QPointF(o.x() + w * m * signOf(sx), o.y() + h * m * signOf(sy));
            }
        }
    }
    // A position that is not finite is dropped before it can reach the geometry or the receivers;
    // the point stays where the last move left it.
    if (!zIsFinite(p))
        return;
    // Written before the signal, so receivers already find the new position in the geometry.
    if (m_directModify)
        g->setControlPoint(index, p, modifiers, false);
    emit controlPointModified(shape, index, p, end, modifiers);
    update();
}

void ZShapeEditorContent::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    ZShape *shape = currentShape();
    // A drag sends its last position before editEnd; the other way round, the editor would have
    // left its insertion state and would record that move separately. Without a drag, a release
    // within 5 units of the press counts as a click and selects the symbol that holds the shape.
    if (m_draggedIndex >= 0 && shape) {
        applyMove(shape, m_draggedIndex, event->localPos(), event->modifiers() & Qt::ShiftModifier,
                  false, int(event->modifiers()));
        m_draggedIndex = -1;
    } else if (m_draggedIndex < 0 && !m_removedOnPress && shape &&
               distance(event->localPos(), m_pressPos) <= kClickDistance) {
        if (ZSymbol *symbol = shape->symbolParent()) {
            ZDesignSelection::current().select(static_cast<QObject *>(symbol), true);
            selector().setIsUsing(true);
        }
    }
    m_removedOnPress = false;
    emit editEnd();
}

void ZShapeEditorContent::mouseUngrabEvent()
{
    // A finished release has already cleared m_pressed, so losing the grab afterwards does not
    // emit editEnd a second time.
    if (m_pressed)
        endGesture();
}

void ZShapeEditorContent::endGesture()
{
    // The state is cleared before the signal, and no last position is applied: the points stay
    // where the last move put them.
    m_pressed = false;
    m_draggedIndex = -1;
    m_removedOnPress = false;
    emit editEnd();
}

void ZShapeEditorContent::hoverMoveEvent(QHoverEvent *event)
{
    ZShape *shape = currentShape();
    ZGeometry *g = shape ? shape->geometry() : nullptr;
    if (!g)
        return;
    const bool alt = m_canAddControlPoint && (event->modifiers() & Qt::AltModifier);
    // Disabled points count here too, unlike in a press. The removal cursor needs Alt, an inner
    // point and a geometry that agrees to the removal; otherwise a point in reach shows the
    // drawing cursor. Away from the points, Alt shows the insertion cursor where the geometry
    // would take a new one.
    const int i = nearestPoint(shape, event->posF(), false);
    ZPageViewHost::Cursor type = ZPageViewHost::SystemNormal;
    if (i >= 0) {
        type = ZPageViewHost::PointDraw;
        int sub = 0;
        QPointF anchor, c1, c2;
        if (alt && g->controlPointType(i) == ZGeometry::ZP_INNER &&
            g->removeControlPoint(i, sub, true, anchor, c1, c2))
            type = ZPageViewHost::RemoveControlPoint;
    } else if (alt) {
        int idx = -1;
        int idxEx = -1;
        if (g->insertControlPointTest(mapToItem(shape, event->posF()), true, idx, idxEx))
            type = ZPageViewHost::AddControlPoint;
    }
    if (ZPageViewHost *host = ZPageViewHost::installed())
        host->setCursor(type);
}

void ZShapeEditorContent::paint(QPainter *painter)
{
    ZShape *shape = currentShape();
    ZGeometry *g = shape ? shape->geometry() : nullptr;
    if (!g)
        return;
    painter->save();
    QPen guide(Qt::red, 1, Qt::DashLine, Qt::SquareCap, Qt::MiterJoin);
    painter->setPen(guide);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(mapPathToItem(this, shape, g->editRefPath()));

    // The outline is drawn twice, solid white and then dashed black over it, so it stands out on
    // both light and dark content.
    const QPainterPath outline = mapPathToItem(this, shape, g->path());
    painter->setPen(QPen(Qt::white, 1));
    painter->drawPath(outline);
    QPen dashed(Qt::black, 1, Qt::CustomDashLine, Qt::SquareCap, Qt::MiterJoin);
    dashed.setDashPattern(QVector<qreal> { 5, 5 });
    painter->setPen(dashed);
    painter->drawPath(outline);

    painter->setPen(QPen(Qt::black, 1));
    for (int i = 0; i < g->controlPointCount(); ++i) {
        if (!g->isControlPointEnable(i))
            continue;
        painter->setBrush(g->controlPointType(i) == ZGeometry::ZP_INNER ? QColor(Qt::white)
                                                                        : QColor(Qt::yellow));
        // Only the centre is mapped; the radius of 4 is in this item's units, so handles do not
        // grow or shrink with the shape. Being drawn last, they lie over the outline.
        painter->drawEllipse(mapFromItem(shape, g->controlPoint(i)), 4.0, 4.0);
    }
    painter->restore();
}

#include "moc_ZShapeEditorContent.cpp"
