/*
 * Edits a chain of cubic segments by mouse, with the points held in one flat list, three to a
 * node. A press picks a point, or with Alt inserts or removes a whole node, and leaves the drag
 * index that the moves use. A move shifts the picked point, adjusts the others of its node as
 * needed and writes the list back. Hovering with Alt previews an insert or remove through the
 * cursor, and paint draws the curve with its nodes.
 */
#include "visuals/ZCurveMorphEffect/ZCurveMorphEffectEditorContent.h"

#include "document/ZTool.h"
#include "runtime/ZPathBuilders.h"
#include "runtime/ZekraCore.h"
#include "visuals/ZPageViewHost.h"

#include <QHoverEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// How near a press must come to a point to pick it.
constexpr float kHitRadius = 8.0f;
// The distance that stands for "no such point".
constexpr float kMissing = 100.0f;

// Shows cursor over the page view.
void showMorphCursor(ZPageViewHost::Cursor cursor)
{
    if (ZPageViewHost *host = ZPageViewHost::installed())
        host->setCursor(cursor);
}

// A node is its incoming handle, anchor and outgoing handle, in that order, so anchors sit at 1,
// 4, 7 and so on.
bool isAnchor(int index)
{
    return index % 3 == 1;
}

float distance(const QPointF &a, const QPointF &b)
{
    return float(QLineF(a, b).length());
}

// The 8 x 8 square centred on a point.
QRectF hitSquare(const QPointF &point)
{
    return QRectF(point.x() - 4, point.y() - 4, 8, 8);
}

// The segment from node i to node i + 1 as a cubic.
QPainterPath segment(const QVector<QPointF> &points, int i)
{
    // Uses points 3i + 1 to 3i + 4: anchor, outgoing handle, the next node's incoming handle and
    // its anchor. The caller must keep 3i + 4 inside the list.
    QPainterPath path(points.at(3 * i + 1));
    path.cubicTo(points.at(3 * i + 2), points.at(3 * i + 3), points.at(3 * i + 4));
    return path;
}

} // namespace

ZCurveMorphEffectEditorContent::ZCurveMorphEffectEditorContent(QQuickItem *parent)
    : ZMorphEditorContent(parent)
{ }

ZCurveMorphEffectEditorContent::~ZCurveMorphEffectEditorContent() = default;

void ZCurveMorphEffectEditorContent::mousePressEvent(QMouseEvent *event)
{
    m_symmetric = false;
    if (!beginPress(event))
        return;

    // The nearest anchor and the nearest handle within reach, the first of equal ones.
    int anchor = -1;
    int handle = -1;
    // A kind with no point in reach keeps 100, more than any accepted distance, so it loses to the
    // other kind below.
    float anchorDistance = kMissing;
    float handleDistance = kMissing;
    for (int i = 0; i < m_points.size(); ++i) {
        const float d = distance(m_points.at(i), m_lastPos);
        if (d >= kHitRadius)
            continue;
        if (isAnchor(i)) {
            if (d < anchorDistance) {
                anchorDistance = d;
                anchor = i;
            }
        } else if (d < handleDistance) {
            handleDistance = d;
            handle = i;
        }
    }

    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool alt = modifiers & Qt::AltModifier;
    const bool anchorFirst = (modifiers & Qt::ControlModifier) || alt;
    // Here Ctrl and Alt only settle ties: where a handle lies on its anchor, a plain press takes
    // the handle and can pull it out, while a press with either key takes the anchor.
    int picked = anchorFirst ? (anchorDistance <= handleDistance ? anchor : handle)
                             : (handleDistance <= anchorDistance ? handle : anchor);
    if (picked < 0)
        picked = anchor >= 0 ? anchor : handle;
    m_dragIndex = picked;

    if (alt && picked < 0) {
        // A new node where the press meets the curve.
        const QRectF square = hitSquare(m_lastPos);
        for (int i = 0; 3 * i + 4 < m_points.size(); ++i) {
            if (!segment(m_points, i).intersects(square))
                continue;
            // The three copies become the new node at 3i + 3 to 3i + 5. With i = 0 they are points
            // 3, 4 and 5, and the drag takes 5, the outgoing handle, so moving on pulls both
            // handles out of the anchor.
            for (int k = 0; k < 3; ++k)
                m_points.insert(3 * i + 3, m_lastPos);
            m_symmetric = true;
            m_dragIndex = 3 * i + 5;
            writePoints();
            break;
        }
        return;
    }
    // At two nodes (six points) an Alt press on an anchor falls through and drags it as a plain
    // press would.
    if (alt && isAnchor(picked) && m_points.size() > 8) {
        // The node goes; two nodes are the least a curve has.
        m_points.remove(picked - 1, 3);
        writePoints();
        m_dragIndex = -1;
        return;
    }
    if (!alt && picked < 0)
        selector().setIsUsing(true);
}

void ZCurveMorphEffectEditorContent::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragIndex < 0 || m_dragIndex >= m_points.size())
        return;
    const QPointF position = event->pos();
    const QPointF delta = position - m_lastPos;
    const int count = m_points.size();
    m_points[m_dragIndex] += delta;
    if (isAnchor(m_dragIndex)) {
        for (int index : { m_dragIndex - 1, m_dragIndex + 1 }) {
            if (index >= 0 && index < count)
                m_points[index] += delta;
        }
    } else if (!(event->modifiers() & Qt::ControlModifier)) {
        // Remainder 0 is an incoming handle, with its anchor one further and the opposite handle
        // two further; remainder 2 is the mirror case.
        const int anchor = m_dragIndex % 3 == 0 ? m_dragIndex + 1 : m_dragIndex - 1;
        const int opposite = m_dragIndex % 3 == 0 ? m_dragIndex + 2 : m_dragIndex - 2;
        if (anchor >= 0 && anchor < count && opposite >= 0 && opposite < count) {
            const QPointF centre = m_points.at(anchor);
            const QPointF moved = m_points.at(m_dragIndex);
            if (m_symmetric) {
                m_points[opposite] = 2 * centre - moved;
            } else {
                // On the far side of the anchor, at the opposite handle's length.
                const float length = distance(m_points.at(opposite), centre);
                // With the anchor at (50, 50), the handle moved to (50, 30) and an opposite length
                // of 10, the line ends at (50, 70) and is cut to (50, 60). A handle lying on its
                // anchor gives no direction, so the opposite one stays.
                QLineF line(centre, 2 * centre - moved);
                if (line.length() > 0) {
                    line.setLength(length);
                    m_points[opposite] = line.p2();
                }
            }
        }
    }
    writePoints();
    m_lastPos = position;
}

void ZCurveMorphEffectEditorContent::mouseReleaseEvent(QMouseEvent *event)
{
    ZMorphEditorContent::mouseReleaseEvent(event);
    // Exact mirroring lasts for the drag that made the node; later drags keep the opposite
    // handle's length.
    m_symmetric = false;
}

void ZCurveMorphEffectEditorContent::hoverMoveEvent(QHoverEvent *event)
{
    if (!(event->modifiers() & Qt::AltModifier)) {
        showMorphCursor(ZPageViewHost::SystemNormal);
        return;
    }
    const QVector<QPointF> points = currentPoints();
    if (points.isEmpty())
        return;
    const QPointF position = event->posF();
    if (points.size() > 1) {
        for (int i = 1; i < points.size(); i += 3) {
            if (distance(points.at(i), position) < kHitRadius) {
                showMorphCursor(ZPageViewHost::RemoveControlPoint);
                return;
            }
        }
    }
    if (bezierNodesToPath(points.toList()).intersects(hitSquare(position)))
        showMorphCursor(ZPageViewHost::AddControlPoint);
    else
        showMorphCursor(ZPageViewHost::SystemNormal);
}

void ZCurveMorphEffectEditorContent::paint(QPainter *painter)
{
    const QVector<QPointF> points = shownPoints();
    if (points.size() < 6)
        return;
    const QPainterPath path = bezierNodesToPath(points.toList());
    drawOutline(painter, path);

    for (int node = 0; 3 * node + 2 < points.size(); ++node) {
        const QPointF in = points.at(3 * node);
        const QPointF anchor = points.at(3 * node + 1);
        const QPointF out = points.at(3 * node + 2);
        painter->setPen(QPen(Qt::red, 1, Qt::DashLine));
        painter->drawLine(in, anchor);
        painter->drawLine(anchor, out);
        painter->setPen(QPen(Qt::black, 1));
        painter->setBrush(Qt::yellow);
        painter->drawEllipse(in, 4, 4);
        painter->drawEllipse(out, 4, 4);
        // Drawn last, so the anchor stays visible when its handles lie on it.
        painter->setBrush(Qt::white);
        painter->drawEllipse(anchor, 4, 4);
    }
}
