/*
 * Supplies empty default handlers, so a subclass overrides just the events it needs, and a shared
 * outline painter whose two strokes contrast with both dark and light pixels.
 */
#include "canvas/ZAbstractDrawTool.h"

#include <QPainter>
#include <QPen>

ZAbstractDrawTool::ZAbstractDrawTool(ZCanvasHost *editor) : m_editor(editor) { }

ZAbstractDrawTool::~ZAbstractDrawTool() = default;

void ZAbstractDrawTool::mousePressEvent(QMouseEvent *) { }

void ZAbstractDrawTool::mouseMoveEvent(QMouseEvent *) { }

void ZAbstractDrawTool::mouseReleaseEvent(QMouseEvent *) { }

void ZAbstractDrawTool::mouseDoubleClickEvent(QMouseEvent *) { }

void ZAbstractDrawTool::hoverMoveEvent(QHoverEvent *) { }

void ZAbstractDrawTool::paint(QPainter *) { }

void ZAbstractDrawTool::abandon() { }

void ZAbstractDrawTool::paintOutline(QPainter *painter, const QPainterPath &outline)
{
    if (!painter || outline.isEmpty())
        return;
    QPen white(Qt::white, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    white.setCosmetic(true);
    QPen dashes(Qt::black, 0);
    dashes.setCosmetic(true);
    dashes.setDashPattern({ 3, 3 });
    // Starts 3 units into the pattern, at its gap: the path's first 3 units show white, the next 3
    // black.
    dashes.setDashOffset(3);
    painter->save();
    // drawPath() also fills with the painter's current brush, which would cover the picture inside
    // the outline.
    painter->setBrush(Qt::transparent);
    // White goes first; drawn second, its solid line would hide the dashes.
    painter->setPen(white);
    painter->drawPath(outline);
    painter->setPen(dashes);
    painter->drawPath(outline);
    painter->restore();
}
