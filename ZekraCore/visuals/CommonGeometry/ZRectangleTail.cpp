#include "visuals/CommonGeometry/ZRectangleTail.h"

#include <QtGlobal>

#include <cstdlib>

namespace {

// The point at a position measured along the edge of a region (1 to 8), as a fraction of
// that edge from the corner the region starts at.
QPointF pointOnRegionEdge(const QRectF &r, int region, double v)
{
    const double x = r.x();
    const double y = r.y();
    const double w = r.width();
    const double h = r.height();
    switch (region) {
    case 1:
        return QPointF(x + v * w, y);
    case 2:
        return QPointF(x + (1 - v) * w, y);
    case 3:
        return QPointF(x + w, y + v * h);
    case 4:
        return QPointF(x + w, y + (1 - v) * h);
    case 5:
        return QPointF(x + (1 - v) * w, y + h);
    case 6:
        return QPointF(x + v * w, y + h);
    case 7:
        return QPointF(x, y + (1 - v) * h);
    default:
        return QPointF(x, y + v * h);
    }
}

} // namespace

ZRectangleTail::ZRectangleTail(QObject *parent) : ZTailGeometry(0.25, 1.2, parent) { }

ZRectangleTail::~ZRectangleTail() = default;

void ZRectangleTail::setTailHandle(const QPointF &unit)
{
    double v = 0;
    switch (std::abs(regionCode())) {
    case 1:
    case 6:
        v = unit.x();
        break;
    case 2:
    case 5:
        v = 1 - unit.x();
        break;
    case 3:
    case 8:
        v = unit.y();
        break;
    default:
        v = 1 - unit.y();
        break;
    }
    m_tailBaseEnd = qBound(m_tailBaseMinimum, v, m_tailBaseMaximum);
}

QPointF ZRectangleTail::tailHandle() const
{
    QPointF p1;
    tailBase(&p1, nullptr);
    return p1;
}

QPainterPath ZRectangleTail::path()
{
    // Normalised, the rectangle runs clockwise also when it is mirrored.
    QPainterPath body;
    body.addRect(m_rect.normalized());
    return withTail(body);
}

int ZRectangleTail::regionCode() const
{
    const double tx = m_tipX;
    const double ty = m_tipY;
    const int sign = (tx >= 0 && tx <= 1 && ty >= 0 && ty <= 1) ? -1 : 1;
    int region = 0;
    if (tx >= 0.5 && ty >= 0.5)
        region = tx <= ty ? 5 : 4;
    else if (tx >= 0.5)
        region = tx < 1 - ty ? 2 : 3;
    else if (ty >= 0.5)
        region = tx < 1 - ty ? 7 : 6;
    else
        region = tx <= ty ? 8 : 1;
    return sign * region;
}

QPainterPath ZRectangleTail::withTail(QPainterPath body) const
{
    const int code = regionCode();
    if (code <= 0)
        return body;

    QPointF p1;
    QPointF p2;
    tailBase(&p1, &p2);
    // On a plain rectangle P2, tip, P1 turns clockwise for the odd regions and P1, tip, P2 for
    // the even ones (the base points lie in opposite order along their edges); a mirrored
    // rectangle mirrors the points and so reverses both.
    const bool odd = code % 2 == 1;
    const double orientation = m_rect.width() * m_rect.height();
    body.moveTo(m_rect.center());
    if ((odd && orientation > 0) || (!odd && orientation < 0)) {
        body.lineTo(p2);
        body.lineTo(tip());
        body.lineTo(p1);
    } else {
        body.lineTo(p1);
        body.lineTo(tip());
        body.lineTo(p2);
    }
    body.closeSubpath();
    body.setFillRule(Qt::WindingFill);
    return body.simplified();
}

void ZRectangleTail::tailBase(QPointF *p1, QPointF *p2) const
{
    const int region = std::abs(regionCode());
    const double a = qBound(m_tailBaseMinimum, m_tailBaseEnd, m_tailBaseMaximum);
    const double b = 2 * m_tailBaseCentre - a;
    if (p1)
        *p1 = pointOnRegionEdge(m_rect, region, a);
    if (p2)
        *p2 = pointOnRegionEdge(m_rect, region, b);
}
