#pragma once

#include "canvas/ZAbstractDrawTool.h"
#include "runtime/ZekraCoreExport.h"

#include <QPainterPath>
#include <QPolygonF>

// Draws a polygon (canvas item coordinates): every press fixes a vertex, the last vertex
// floats with the mouse, and a double click makes its position the last vertex and closes the
// polygon back to the first one, which becomes the result.
class ZEKRACORE_EXPORT ZDrawPolygon : public ZAbstractDrawTool
{
public:
    explicit ZDrawPolygon(ZCanvasHost *editor);
    ~ZDrawPolygon() override;

    // The vertices so far, the floating one last; empty while no polygon is drawn.
    QPolygonF vertices() const { return m_vertices; }

    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void paint(QPainter *painter) override;
    void abandon() override;

private:
    QPolygonF m_vertices;
    // The open polygon through the vertices, shown while drawing.
    QPainterPath m_preview;
};
