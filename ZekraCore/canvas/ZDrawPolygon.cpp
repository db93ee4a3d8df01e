/*
 * Collects polygon vertices in canvas coordinates, one per press, and hands the closed outline to
 * setPath() on a double click. Between presses the last vertex follows the hover position and the
 * preview is rebuilt from the list. An empty vertex list means that no polygon is under way.
 */
#include "canvas/ZDrawPolygon.h"

#include "canvas/ZCanvasHost.h"

#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>

ZDrawPolygon::ZDrawPolygon(ZCanvasHost *editor) : ZAbstractDrawTool(editor) { }

ZDrawPolygon::~ZDrawPolygon() = default;

void ZDrawPolygon::mousePressEvent(QMouseEvent *event)
{
    const QPointF p = editor()->mapToCanvas(QPointF(event->pos()));
    // The floating vertex gives way to the pressed point: a press at A leaves A, A, and one at B
    // then A, B, B. Only the first press clears the previous result.
    if (!m_vertices.isEmpty())
        m_vertices.removeLast();
    else
        setPath(QPainterPath());
    // A fixed vertex and the floating one.
    m_vertices << p << p;
}

void ZDrawPolygon::hoverMoveEvent(QHoverEvent *event)
{
    if (m_vertices.isEmpty())
        return;
    m_vertices.last() = editor()->mapToCanvas(QPointF(event->pos()));
    m_preview = QPainterPath();
    m_preview.addPolygon(m_vertices);
    editor()->update();
}

void ZDrawPolygon::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_vertices.isEmpty())
        return;
    m_vertices.last() = editor()->mapToCanvas(QPointF(event->pos()));
    m_vertices << m_vertices.first();
    QPainterPath polygon;
    polygon.addPolygon(m_vertices);
    polygon.closeSubpath();
    setPath(polygon);
    m_preview = QPainterPath();
    m_vertices.clear();
    editor()->update();
}

void ZDrawPolygon::paint(QPainter *painter)
{
    if (m_preview.isEmpty())
        return;
    // Mapped on a copy, so that m_preview stays in canvas coordinates for the next paint.
    QPainterPath mapped = m_preview;
    for (int i = 0; i < mapped.elementCount(); ++i) {
        const QPointF p = editor()->mapFromCanvas(mapped.elementAt(i));
        mapped.setElementPositionAt(i, p.x(), p.y());
    }
    paintOutline(painter, mapped);
}

void ZDrawPolygon::abandon()
{
    if (m_vertices.isEmpty() && m_preview.isEmpty())
        return;
    m_vertices.clear();
    m_preview = QPainterPath();
    editor()->update();
}
