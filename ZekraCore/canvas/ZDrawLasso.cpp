/*
 * Collects a selection outline that clings to colour edges between clicks. The point list has a
 * settled front, which stays, and a tail that every hover cuts off and traces anew from the anchor
 * towards the mouse. Presses, and traces that stray too far from the straight line, move the
 * anchor and extend the settled front. The double click shifts the points from raster pixels to
 * canvas item coordinates and hands over the polygon.
 */
#include "canvas/ZDrawLasso.h"

#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasHost.h"

#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <cmath>
#include <cstdlib>

namespace {

// The candidate across the line with the greatest edge strength; a tie keeps the earlier of
// (x, y), then the one before and the one after it across the line.
QPoint bestNeighbour(const QImage &raster, const QPoint &point, bool horizontalLine)
{
    // Across a mainly horizontal line the neighbours lie above and below, otherwise left and
    // right.
    const QPoint step = horizontalLine ? QPoint(0, 1) : QPoint(1, 0);
    QPoint best = point;
    double bestStrength = lassoEdgeStrength(raster, point.x(), point.y());
    for (const QPoint &candidate : { point - step, point + step }) {
        if (!raster.rect().contains(candidate))
            continue;
        const double strength = lassoEdgeStrength(raster, candidate.x(), candidate.y());
        if (strength > bestStrength) {
            best = candidate;
            bestStrength = strength;
        }
    }
    return best;
}

} // namespace

double lassoEdgeStrength(const QImage &raster, int x, int y)
{
    const int width = raster.width();
    const int height = raster.height();
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const int left = x > 0 ? x - 1 : x;
    const int right = x + 1 < width ? x + 1 : x;
    const int up = y > 0 ? y - 1 : y;
    const int down = y + 1 < height ? y + 1 : y;
    const auto *top = reinterpret_cast<const QRgb *>(raster.constScanLine(up));
    const auto *middle = reinterpret_cast<const QRgb *>(raster.constScanLine(y));
    const auto *bottom = reinterpret_cast<const QRgb *>(raster.constScanLine(down));
    int sum = 0;
    for (const int shift : { 0, 8, 16 }) {
        const auto c = [shift](QRgb pixel) { return int((pixel >> shift) & 0xFF); };
        // Where the left column is 0, the right one 255 and the rows are alike, gx is 2 * 255 +
        // 510 = 1020 and gy is 0. With all three colour bytes like that, the result is 1020.
        const int gx = 2 * (c(middle[right]) - c(middle[left])) +
            (c(top[right]) + c(bottom[right])) - (c(top[left]) + c(bottom[left]));
        const int gy = 2 * (c(top[x]) - c(bottom[x])) + (c(top[left]) + c(top[right])) -
            (c(bottom[left]) + c(bottom[right]));
        sum += std::abs(gx) + std::abs(gy);
    }
    return sum / 3.0;
}

ZDrawLasso::ZDrawLasso(ZCanvasHost *editor) : ZAbstractDrawTool(editor) { }

ZDrawLasso::~ZDrawLasso() = default;

QPoint ZDrawLasso::canvasLocal(const QPoint &position) const
{
    const QPointF local = editor() ? editor()->mapToCanvasLocal(QPointF(position)) : position;
    // Rounding down instead of towards zero keeps -0.5 at pixel -1, outside the raster, where a
    // plain cast would give column 0.
    return QPoint(int(std::floor(local.x())), int(std::floor(local.y())));
}

void ZDrawLasso::setFloating(const QPoint &point)
{
    if (m_points.isEmpty())
        m_points.append(point);
    else
        m_points.last() = point;
}

void ZDrawLasso::repaint()
{
    if (editor())
        editor()->update();
}

void ZDrawLasso::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = canvasLocal(event->pos());
    if (!m_active) {
        setPath(QPainterPath());
        m_start = p;
        m_active = true;
        m_points = { p };
    } else {
        setFloating(p);
    }
    m_anchor = p;
    m_lastFixed = p;
    // The pressed point is stored twice: once as the fixed point and once as the floating copy
    // that the next hover replaces. A first press thus leaves two points with one settled. A later
    // press also keeps the traced pixels before it, as they now lie in the settled front.
    m_points.append(p);
    m_settled = m_points.size() - 1;
    repaint();
}

void ZDrawLasso::mouseReleaseEvent(QMouseEvent *)
{
    // A closed outline is the result of its double click only: the release that ends the
    // double click does not deliver it a second time.
    if (!m_active)
        setPath(QPainterPath());
}

void ZDrawLasso::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_active)
        return;
    setFloating(canvasLocal(event->pos()));
    QPolygonF polygon;
    const QPointF origin =
        editor() && editor()->canvas() ? editor()->canvas()->bbxOnSelf().topLeft() : QPointF();
    for (const QPoint &point : qAsConst(m_points)) {
        const QPointF mapped = QPointF(point) + origin;
        // Repeated neighbours, such as the floating copy of a pressed point, are dropped. Presses
        // at A, B and C with a double click at C hold A, B, C, C and give a triangle.
        if (polygon.isEmpty() || polygon.last() != mapped)
            polygon.append(mapped);
    }
    if (polygon.size() > 1 && polygon.first() == polygon.last())
        polygon.removeLast();
    QPainterPath result;
    // Fewer than three points enclose nothing.
    if (polygon.size() >= 3) {
        result.addPolygon(polygon);
        result.closeSubpath();
    }
    setPath(result);
    m_active = false;
    m_points.clear();
    m_settled = 0;
    repaint();
}

void ZDrawLasso::hoverMoveEvent(QHoverEvent *event)
{
    if (!m_active)
        return;
    const QPoint m = canvasLocal(event->pos());
    // Only the tail of the previous hover is cut; without this the traces of successive mouse
    // positions would pile up.
    m_points.resize(m_settled);
    m_points.append(m);
    const QPoint d = m - m_anchor;
    const QImage *raster = editor() ? editor()->raster() : nullptr;
    // At or below the limit the outline runs straight to the mouse: an offset of (6, 8) is exactly
    // 10 and is not traced.
    if (raster && std::hypot(d.x(), d.y()) > TraceDistance) {
        // Read in place: nothing changes the raster while the trace runs.
        const QImage &image = *raster;
        if (const std::optional<QPoint> q = trace(image, m_anchor, m)) {
            // The point reached becomes the last settled one and, appended again, the floating
            // one. One hover sets at most one new anchor; the next continues from there.
            setFloating(*q);
            m_points.append(*q);
            m_anchor = *q;
            m_settled = m_points.size() - 1;
        }
    }
    repaint();
}

std::optional<QPoint> ZDrawLasso::trace(const QImage &raster, const QPoint &anchor,
                                        const QPoint &target)
{
    const int dx = target.x() - anchor.x();
    const int dy = target.y() - anchor.y();
    // Stepping along the longer axis keeps the slope within -1 and 1, so the line shifts by at
    // most about a pixel a step. On a tie the horizontal axis wins, and dx is then 0 only if both
    // points coincide, which would divide by zero below.
    const bool horizontal = std::abs(dx) >= std::abs(dy);
    if (horizontal && dx == 0)
        return std::nullopt;
    // Along the main axis: steps, the slope of the line across it, and the point reached.
    const int steps = horizontal ? std::abs(dx) : std::abs(dy);
    const int sign = (horizontal ? dx : dy) > 0 ? 1 : -1;
    const double slope = horizontal ? double(dy) / dx : double(dx) / dy;
    int across = horizontal ? anchor.y() : anchor.x();
    for (int k = 1; k <= steps; ++k) {
        const int along = (horizontal ? anchor.x() : anchor.y()) + sign * k;
        // The straight line's position at this step: from (0, 0) towards (10, 5) the slope is 0.5,
        // and step 4 gives 2. The sign makes it work for leftward and upward traces too.
        const int lineAcross =
            (horizontal ? anchor.y() : anchor.x()) + int(std::round(sign * k * slope));
        const QPoint reached = horizontal ? QPoint(along, across) : QPoint(across, along);
        // Tested before this step's edge search, so the returned point is still at the across
        // position chosen in the previous step.
        if (std::abs(across - lineAcross) >= MaxDeviation)
            return reached;
        if (!raster.rect().contains(reached))
            return std::nullopt;
        const QPoint best = bestNeighbour(raster, reached, horizontal);
        across = horizontal ? best.y() : best.x();
        // The floating copy at the end is overwritten and then added again, so each step leaves
        // one lasting point: after b1 and b2 the tail is b1, b2, b2.
        setFloating(best);
        m_points.append(best);
    }
    return std::nullopt;
}

void ZDrawLasso::paint(QPainter *painter)
{
    ZCanvasHost *e = editor();
    if (m_points.isEmpty() || !e || !e->canvas())
        return;
    const QPoint origin = e->canvas()->bbxOnSelf().topLeft().toPoint();
    QPolygonF line;
    line.reserve(m_points.size());
    // Adding the box's corner turns raster pixels into canvas coordinates, which the editor then
    // maps to its own.
    for (const QPoint &point : qAsConst(m_points))
        line.append(e->mapFromCanvas(QPointF(point + origin)));
    painter->save();
    painter->setPen(QPen(QColor(255, 0, 0)));
    painter->setBrush(Qt::transparent);
    painter->drawPolyline(line);
    painter->restore();
}

void ZDrawLasso::abandon()
{
    m_active = false;
    m_points.clear();
    m_settled = 0;
    repaint();
}
