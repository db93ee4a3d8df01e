/*
 * Draws the turning arrow from four stored ratios. metrics() clamps them against each other and
 * turns them into pixels, and the outline, the handles and the drag limits take their numbers from
 * it. Dragging one of the handles 4 to 7 changes its own ratio only; the others stay stored even
 * where they must now be drawn smaller, so they return when there is room again.
 */
#include "visuals/CommonGeometry/ZRoundArrow.h"

#include <QtGlobal>

#include <algorithm>

ZRoundArrow::ZRoundArrow(QObject *parent) : ZRectRefGeometry(true, true, parent) { }

ZRoundArrow::~ZRoundArrow() = default;

void ZRoundArrow::setControlPoint(int index, const QPointF &pos, int modifiers, bool creating)
{
    if (index < 4) {
        moveCorner(index, pos);
    } else {
        QPointF unit;
        if (unitPosition(pos, &unit)) {
            const Metrics m = metrics();
            switch (index) {
            case 4:
                m_headHeight = qBound(0.0, unit.y(), 1.0);
                break;
            case 5:
                m_headLength = qBound(0.0, 1 - unit.x(), m.headLengthMaximum);
                break;
            case 6:
                m_thickness = qBound(0.0, unit.x(), m.thicknessMaximum);
                break;
            case 7:
                m_cornerRadius = qBound(0.0, unit.x(), m.radiusMaximum);
                break;
            default:
                break;
            }
        }
    }
    ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
}

int ZRoundArrow::controlPointCount() const
{
    return 8;
}

QPointF ZRoundArrow::controlPoint(int index)
{
    switch (index) {
    case 4:
        return unitPoint(1, metrics().headHeightRatio);
    case 5:
        return unitPoint(1 - metrics().headLengthRatio, 0);
    case 6:
        return unitPoint(metrics().thicknessRatio, 1);
    case 7:
        return unitPoint(metrics().radiusRatio, 0);
    default:
        return corner(index);
    }
}

QPainterPath ZRoundArrow::path()
{
    const Metrics m = metrics();
    const double sx = sgn(m_rect.width());
    const double sy = sgn(m_rect.height());
    const double w = absWidth();
    const double h = absHeight();
    const double t = m.thickness;
    const double neck = w - m.headLength;

    QPainterPath path;
    // Up the stem from the bottom-left corner, round the inner corner, along the shaft.
    path.moveTo(at(0, h));
    path.lineTo(at(t, h));
    const double ri = m.innerRadius;
    if (ri > 0) {
        path.lineTo(at(t, m.shaftBottom + ri));
        // Runs from the left side of the circle to its top. The signed size mirrors the arc with
        // the rectangle, so the angles stay the same. On 200 x 100 with the default ratios it goes
        // from (40, 85) to (80, 45).
        path.arcTo(QRectF(at(t, m.shaftBottom), QSizeF(2 * ri * sx, 2 * ri * sy)), 180, -90);
    } else {
        path.lineTo(at(t, m.shaftBottom));
    }
    // The head.
    path.lineTo(at(neck, m.shaftBottom));
    path.lineTo(at(neck, m.headHeight));
    path.lineTo(at(w, m.headHeight / 2));
    path.lineTo(at(neck, 0));
    path.lineTo(at(neck, m.shaftTop));
    // Back along the top of the shaft and round the outer corner.
    const double ro = m.outerRadius;
    if (ro > 0) {
        path.lineTo(at(ro, m.shaftTop));
        // Shares its centre with the inner arc, as the radii differ by the thickness: in the same
        // example from (80, 5) to (0, 85) around (80, 85).
        path.arcTo(QRectF(at(0, m.shaftTop), QSizeF(2 * ro * sx, 2 * ro * sy)), 90, 90);
    } else {
        path.lineTo(at(0, m.shaftTop));
    }
    path.closeSubpath();
    return path;
}

QPainterPath ZRoundArrow::editRefPath()
{
    return QPainterPath();
}

ZRoundArrow::Metrics ZRoundArrow::metrics() const
{
    const double w = absWidth();
    const double h = absHeight();
    Metrics m;
    m.headHeightRatio = qBound(0.0, m_headHeight, 1.0);
    m.headHeight = m.headHeightRatio * h;
    // The bounds are ratios of the width; without a width every length is 0 and so are they.
    if (w > 0) {
        // The order matters, as later bounds use values clamped earlier. On 200 x 100 with the
        // default ratios both bounds are 0.25, so head length and thickness keep 0.2, which is 40
        // pixels.
        m.headLengthMaximum = shortSide() / (2 * w);
        m.thicknessMaximum = std::min(1.0, m.headHeightRatio * h / w);
    }
    m.headLengthRatio = qBound(0.0, m_headLength, m.headLengthMaximum);
    m.headLength = m.headLengthRatio * w;
    m.thicknessRatio = qBound(0.0, m_thickness, m.thicknessMaximum);
    m.thickness = m.thicknessRatio * w;
    // The first term keeps the corner left of the head, the second above the bottom edge. Neither
    // can be negative, since the head takes at most half the width and the full height, so qBound
    // gets a valid range. The example gives min(160, 95) / 200 = 0.475.
    if (w > 0)
        m.radiusMaximum = std::min(w - m.headLength, h - (m.headHeight - m.thickness) / 2) / w;
    m.radiusRatio = qBound(0.0, m_cornerRadius, m.radiusMaximum);
    m.outerRadius = m.radiusRatio * w;
    // Zero or negative when the outer radius does not exceed the thickness; path() then draws a
    // sharp inner corner.
    m.innerRadius = m.outerRadius - m.thickness;
    m.shaftTop = (m.headHeight - m.thickness) / 2;
    m.shaftBottom = (m.headHeight + m.thickness) / 2;
    return m;
}

QPointF ZRoundArrow::at(double dx, double dy) const
{
    return QPointF(m_rect.x() + sgn(m_rect.width()) * dx, m_rect.y() + sgn(m_rect.height()) * dy);
}
