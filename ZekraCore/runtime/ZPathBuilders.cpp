#include "runtime/ZPathBuilders.h"

#include <QLineF>
#include <QRectF>

#include <cmath>

namespace {

// Handles closer than this to their anchor in both coordinates count as lying on it.
constexpr double kHandleEpsilon = 1e-12;

bool handleOnAnchor(const QPointF &handle, const QPointF &anchor)
{
    return std::abs(handle.x() - anchor.x()) <= kHandleEpsilon &&
        std::abs(handle.y() - anchor.y()) <= kHandleEpsilon;
}

} // namespace

QPainterPath arcMorphPath(const QList<QPointF> &points)
{
    if (points.size() != 3)
        return QPainterPath();

    const QPointF through = points.at(0);
    const QPointF start = points.at(1);
    const QPointF end = points.at(2);

    // Circumcentre of the three points. The determinant is twice the signed triangle area;
    // compared against the squared side lengths it tells collinear points (including
    // coinciding ones) apart independently of the drawing's scale.
    const double ax = start.x(), ay = start.y();
    const double bx = through.x(), by = through.y();
    const double cx = end.x(), cy = end.y();
    const double d = 2.0 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    const double scale = QLineF(start, through).length() * QLineF(start, end).length() +
        QLineF(through, end).length() * QLineF(start, end).length();
    if (!std::isfinite(d) || std::abs(d) <= 1e-12 * scale) {
        QPainterPath line(start);
        line.lineTo(end);
        return line;
    }

    const double a2 = ax * ax + ay * ay;
    const double b2 = bx * bx + by * by;
    const double c2 = cx * cx + cy * cy;
    const QPointF centre((a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d,
                         (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d);
    const double radius = QLineF(centre, start).length();
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);

    const double startAngle = QLineF(centre, start).angle();
    const double endSweep = std::fmod(QLineF(centre, end).angle() - startAngle + 360.0, 360.0);
    const double throughSweep =
        std::fmod(QLineF(centre, through).angle() - startAngle + 360.0, 360.0);
    // Counter-clockwise when that way passes the first point, else clockwise.
    const double sweep = throughSweep < endSweep ? endSweep : endSweep - 360.0;

    QPainterPath path;
    path.arcMoveTo(circle, startAngle);
    path.arcTo(circle, startAngle, sweep);
    return path;
}

QPainterPath bezierNodesToPath(const QList<QPointF> &points)
{
    const int nodes = points.size() / 3;
    if (nodes < 2)
        return QPainterPath();

    QPainterPath path(points.at(1));
    for (int i = 1; i < nodes; ++i) {
        const QPointF &prevAnchor = points.at(3 * (i - 1) + 1);
        const QPointF &prevOut = points.at(3 * (i - 1) + 2);
        const QPointF &nextIn = points.at(3 * i);
        const QPointF &nextAnchor = points.at(3 * i + 1);
        const bool outOnAnchor = handleOnAnchor(prevOut, prevAnchor);
        const bool inOnAnchor = handleOnAnchor(nextIn, nextAnchor);
        if (outOnAnchor && inOnAnchor)
            path.lineTo(nextAnchor);
        else if (outOnAnchor)
            path.quadTo(nextIn, nextAnchor);
        else if (inOnAnchor)
            path.quadTo(prevOut, nextAnchor);
        else
            path.cubicTo(prevOut, nextIn, nextAnchor);
    }
    return path;
}

QVariantList pathToBezierNodes(const QPainterPath &path)
{
    QList<QPointF> nodes;
    QList<QPointF> pending;
    // The control points gathered since the last cubic began become one node: in-handle
    // (the first of them, or the last node point when only one is pending) and an anchor
    // with its out-handle on it.
    const auto flush = [&nodes, &pending]() {
        if (pending.isEmpty())
            return;
        const QPointF in = pending.size() == 1 && !nodes.isEmpty() ? nodes.last() : pending.first();
        nodes << in << pending.last() << pending.last();
        pending.clear();
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p(e.x, e.y);
        if (e.type == QPainterPath::CurveToDataElement) {
            pending << p;
            continue;
        }
        flush();
        if (e.type == QPainterPath::CurveToElement) {
            if (!nodes.isEmpty())
                nodes.last() = p;
        } else {
            nodes << p << p << p;
        }
    }
    flush();

    QVariantList list;
    list.reserve(nodes.size());
    for (const QPointF &point : nodes)
        list << QVariant(point);
    return list;
}
