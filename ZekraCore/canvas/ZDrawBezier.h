#pragma once

#include "canvas/ZAbstractDrawTool.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>

// Draws a closed Bezier outline in the editor's coordinates: a press places an anchor, the
// drag before its release pulls the anchor's out-handle (the in-handle mirrors it). The last
// entries of the three lists are a floating point that follows the mouse. Hovering within 4
// pixels (in x and y) of the first anchor snaps the floating point onto it, and the release
// that follows closes the outline; the result is mapped into the canvas item.
class ZEKRACORE_EXPORT ZDrawBezier : public ZAbstractDrawTool
{
public:
    explicit ZDrawBezier(ZCanvasHost *editor);
    ~ZDrawBezier() override;

    // Anchors and handles so far, the floating point last (editor coordinates).
    QList<QPointF> anchors() const { return m_anchors; }
    bool isClosing() const { return m_closing; }

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void paint(QPainter *painter) override;
    void abandon() override;

private:
    void rebuildPreview();
    // The last entries become anchor a with its out-handle at handle, the in-handle mirrored.
    void pullLastHandle(const QPointF &handle);
    void setLast(const QPointF &anchor, const QPointF &in, const QPointF &out);
    void paintHandles(QPainter *painter) const;

    QList<QPointF> m_anchors;
    QList<QPointF> m_inHandles;
    QList<QPointF> m_outHandles;
    QPainterPath m_preview;
    bool m_dragging = false;
    bool m_closing = false;
};
