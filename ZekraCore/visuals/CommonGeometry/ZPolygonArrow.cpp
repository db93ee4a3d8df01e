/*
 * Draws a six-vertex arrow whose only shape parameter is the head length as a fraction of the
 * width. Handle 4 stores that ratio, and both the handle and the outline read it back through
 * neckX(), so they agree on where the head begins.
 */
#include "visuals/CommonGeometry/ZPolygonArrow.h"

#include <QtGlobal>

namespace {
const double kMinimumHead = 0.05;
const double kMaximumHead = 0.9;
} // namespace

ZPolygonArrow::ZPolygonArrow(QObject *parent) : ZRectRefGeometry(true, true, parent) { }

ZPolygonArrow::~ZPolygonArrow() = default;

void ZPolygonArrow::setControlPoint(int index, const QPointF &pos, int modifiers, bool creating)
{
    if (index == 4) {
        // Only x counts: with x 0 and width 100, a handle at x 70 gives the ratio 0.3, and neckX()
        // returns 70 again.
        QPointF unit;
        if (unitPosition(pos, &unit))
            m_headRatio = qBound(kMinimumHead, 1 - unit.x(), kMaximumHead);
    } else {
        moveCorner(index, pos);
    }
    ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
}

int ZPolygonArrow::controlPointCount() const
{
    return 5;
}

QPointF ZPolygonArrow::controlPoint(int index)
{
    if (index == 4)
        return QPointF(neckX(), m_rect.y());
    return corner(index);
}

QPainterPath ZPolygonArrow::path()
{
    // The signed width and height are used as they are, so a negative width turns the arrow to the
    // left.
    const double x = m_rect.x();
    const double y = m_rect.y();
    const double w = m_rect.width();
    const double h = m_rect.height();
    const double n = neckX();
    QPainterPath path;
    path.moveTo(x, y + h / 2);
    path.lineTo(n, y + 0.3 * h);
    path.lineTo(n, y);
    path.lineTo(x + w, y + h / 2);
    path.lineTo(n, y + h);
    path.lineTo(n, y + 0.7 * h);
    path.closeSubpath();
    return path;
}

QPainterPath ZPolygonArrow::editRefPath()
{
    return QPainterPath();
}

double ZPolygonArrow::effectiveHeadRatio() const
{
    return qBound(kMinimumHead, m_headRatio, kMaximumHead);
}

double ZPolygonArrow::neckX() const
{
    return m_rect.x() + (1 - effectiveHeadRatio()) * m_rect.width();
}
