/*
 * Edits a three-point arc by mouse: a press picks a point, each move shifts it and writes the
 * points back, and paint draws the outline with the points over it. The press must come first,
 * because the moves build on the drag index and last position it leaves.
 */
#include "visuals/ZCurveMorphEffect/ZArcMorphEffectEditorContent.h"

#include "runtime/ZPathBuilders.h"
#include "runtime/ZekraCore.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// How near a press must come to a point to pick it.
constexpr float kHitRadius = 8.0f;

} // namespace

ZArcMorphEffectEditorContent::ZArcMorphEffectEditorContent(QQuickItem *parent)
    : ZMorphEditorContent(parent)
{ }

ZArcMorphEffectEditorContent::~ZArcMorphEffectEditorContent() = default;

void ZArcMorphEffectEditorContent::mousePressEvent(QMouseEvent *event)
{
    if (!beginPress(event))
        return;

    // Starts at the radius and shrinks with each hit: distances 5, 3 and 3 pick index 2, while a
    // point exactly 8 away is out of reach.
    float nearest = kHitRadius;
    for (int i = 0; i < m_points.size(); ++i) {
        const float distance = float(QLineF(m_points.at(i), m_lastPos).length());
        // Among equal distances the later point wins.
        if (distance < kHitRadius && distance <= nearest) {
            nearest = distance;
            m_dragIndex = i;
        }
    }
    if (m_dragIndex < 0)
        selector().setIsUsing(true);
}

void ZArcMorphEffectEditorContent::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragIndex < 0 || m_dragIndex >= m_points.size())
        return;
    const QPointF position = event->pos();
    // Adding the mouse step keeps the grab offset, so the point does not jump to the mouse.
    m_points[m_dragIndex] += position - m_lastPos;
    writePoints();
    m_lastPos = position;
}

void ZArcMorphEffectEditorContent::hoverMoveEvent(QHoverEvent *) { }

void ZArcMorphEffectEditorContent::paint(QPainter *painter)
{
    const QVector<QPointF> points = shownPoints();
    if (points.size() != 3)
        return;
    const QPainterPath path = arcMorphPath(points.toList());
    drawOutline(painter, path);

    painter->setPen(QPen(Qt::black, 1));
    for (int i = 0; i < points.size(); ++i) {
        painter->setBrush(i == 0 ? Qt::yellow : Qt::white);
        painter->drawEllipse(points.at(i), 4, 4);
    }
}
