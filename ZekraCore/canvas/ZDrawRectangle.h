#pragma once

#include "canvas/ZAbstractDrawTool.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointF>
#include <QRectF>

// Draws a rectangle from the press to the release position (canvas item coordinates), shown
// as the editor's rubber band while the mouse moves. The rectangle is normalised: a drag from
// right to left gives the same outline as one from left to right. A click without extent
// gives no outline.
class ZEKRACORE_EXPORT ZDrawRectangle : public ZAbstractDrawTool
{
public:
    explicit ZDrawRectangle(ZCanvasHost *editor);
    ~ZDrawRectangle() override;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void abandon() override;

protected:
    // The outline within the normalised rectangle.
    virtual QPainterPath shapeIn(const QRectF &rect) const;

private:
    QPainterPath shapeTo(const QMouseEvent *event) const;

    QPointF m_start;
    bool m_drawing = false;
};
