/*
 * Turns a drag into an outline: the press stores the start, each move shows shapeTo() as the
 * rubber band, and the release makes it the path. m_drawing ties these steps together, so moves
 * and releases without a press do nothing.
 */
#include "canvas/ZDrawRectangle.h"

#include "canvas/ZCanvasHost.h"
#include "canvas/ZCanvasSelection.h"

#include <QMouseEvent>

ZDrawRectangle::ZDrawRectangle(ZCanvasHost *editor) : ZAbstractDrawTool(editor) { }

ZDrawRectangle::~ZDrawRectangle() = default;

QPainterPath ZDrawRectangle::shapeIn(const QRectF &rect) const
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

QPainterPath ZDrawRectangle::shapeTo(const QMouseEvent *event) const
{
    const QPointF end = editor()->mapToCanvas(QPointF(event->pos()));
    // A drag from (30, 20) to (10, 50) gives the rectangle at (10, 20), 20 wide and 30 high. A
    // purely horizontal or vertical drag has no area and yields an empty path.
    const QRectF rect = QRectF(m_start, end).normalized();
    if (rect.width() <= 0 || rect.height() <= 0)
        return QPainterPath();
    return shapeIn(rect);
}

void ZDrawRectangle::mousePressEvent(QMouseEvent *event)
{
    m_start = editor()->mapToCanvas(QPointF(event->pos()));
    m_drawing = true;
    setPath(QPainterPath());
}

void ZDrawRectangle::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drawing)
        editor()->canvasSelection().setRubberBand(shapeTo(event));
}

void ZDrawRectangle::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_drawing)
        return;
    m_drawing = false;
    setPath(shapeTo(event));
    editor()->canvasSelection().setRubberBand(QPainterPath());
}

void ZDrawRectangle::abandon()
{
    if (!m_drawing)
        return;
    m_drawing = false;
    editor()->canvasSelection().setRubberBand(QPainterPath());
}
