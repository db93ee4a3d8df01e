#pragma once

#include "canvas/ZAbstractDrawTool.h"
#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QPoint>
#include <QVector>

#include <optional>

// The edge strength of raster (32 bits a pixel, as the canvas keeps it) at pixel (x, y): the
// Sobel responses of its blue, green and red bytes (alpha is ignored), |Gx| + |Gy| summed
// over the three and divided by 3. A neighbour beyond a border takes the pixel's own column or
// row. 0 outside the raster.
ZEKRACORE_EXPORT double lassoEdgeStrength(const QImage &raster, int x, int y);

// The magnetic lasso of the canvas selection. Each press fixes a point; between presses the
// outline follows the strongest colour edges from the last anchor towards the mouse, and where
// the edge turns away from the line to the mouse by MaxDeviation pixels or more the point
// reached becomes a new anchor. A double click fixes the clicked point and closes the points
// into a polygon, which becomes the result (canvas item coordinates). Points are kept in
// canvas-local raster pixels.
class ZEKRACORE_EXPORT ZDrawLasso : public ZAbstractDrawTool
{
public:
    // The mouse is traced towards only when it is farther than this from the anchor.
    static constexpr double TraceDistance = 10;
    // The distance from the line to the mouse at which the edge followed gives a new anchor.
    static constexpr int MaxDeviation = 6;

    explicit ZDrawLasso(ZCanvasHost *editor);
    ~ZDrawLasso() override;

    // Set by the first press, cleared when the outline is closed or abandoned.
    bool isActive() const { return m_active; }
    QPoint startPoint() const { return m_start; }
    QPoint anchor() const { return m_anchor; }
    QPoint lastFixedPoint() const { return m_lastFixed; }
    // The outline so far; the last point follows the mouse.
    QVector<QPoint> points() const { return m_points; }

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void paint(QPainter *painter) override;
    void abandon() override;

private:
    // Follows the edges of raster from anchor towards target, appending every pixel passed to
    // the points; returns the pixel where the edge leaves the line by MaxDeviation or more,
    // nothing when it stays with the line to its end or leaves the raster.
    std::optional<QPoint> trace(const QImage &raster, const QPoint &anchor, const QPoint &target);

    QPoint canvasLocal(const QPoint &position) const;
    void setFloating(const QPoint &point);
    void repaint();

    bool m_active = false;
    QPoint m_start;
    QPoint m_anchor;
    QPoint m_lastFixed;
    QVector<QPoint> m_points;
    // The leading points that stay: everything up to the anchor. The points after them were
    // traced towards the mouse and are traced again at the next hover.
    int m_settled = 0;
};
