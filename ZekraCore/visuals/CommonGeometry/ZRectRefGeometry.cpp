/*
 * Keeps one signed rectangle and converts between it and the positions of corners, handles,
 * anchors and angles. A corner move goes through moveCorner(), which changes the rectangle
 * silently, and setControlPoint() then calls the base for the signals. Positions become fractions
 * in unitPosition(), on which unitAngle() and handleAngle() build, so a zero side makes all three
 * return false and leave their output untouched.
 */
#include "visuals/CommonGeometry/ZRectRefGeometry.h"

#include "runtime/ZFinite.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

ZRectRefGeometry::ZRectRefGeometry(bool enableFill, bool enableStroke, QObject *parent)
    : ZNativeGeometry(enableFill, enableStroke, parent)
{ }

ZRectRefGeometry::~ZRectRefGeometry() = default;

void ZRectRefGeometry::setControlPoint(int index, const QPointF &pos, int modifiers, bool creating)
{
    moveCorner(index, pos);
    ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
}

QPointF ZRectRefGeometry::controlPoint(int index)
{
    return corner(index);
}

// The limit comes from the virtual controlPointCount(), so a subclass that raises the count gets
// its handles typed here: with a count of 5, index 4 is ZP_OUTER and 5 is ZP_UNKNOW.
ZControlPointType ZRectRefGeometry::controlPointType(int index)
{
    if (index < 0 || index >= controlPointCount())
        return ZP_UNKNOW;
    return index < 4 ? ZP_INNER : ZP_OUTER;
}

QPainterPath ZRectRefGeometry::editRefPath()
{
    QPainterPath path;
    path.addRect(m_rect);
    return path;
}

void ZRectRefGeometry::moveCorner(int index, const QPointF &pos)
{
    if (!zIsFinite(pos))
        return;
    // The whole rectangle is kept, so an overflow on one side undoes the entire move.
    const QRectF before = m_rect;
    // Dragging a corner past the opposite edge gives a negative side: on (0, 0, 100, 100), corner
    // 0 moved to (120, 0) leaves x 120 and width -20.
    switch (index) {
    case 0: {
        // Top-left: the right and bottom edges stay.
        const double right = m_rect.x() + m_rect.width();
        const double bottom = m_rect.y() + m_rect.height();
        m_rect = QRectF(pos.x(), pos.y(), right - pos.x(), bottom - pos.y());
        break;
    }
    case 1: {
        // Top-right: the left and bottom edges stay.
        const double bottom = m_rect.y() + m_rect.height();
        m_rect = QRectF(m_rect.x(), pos.y(), pos.x() - m_rect.x(), bottom - pos.y());
        break;
    }
    case 2:
        m_rect.setWidth(pos.x() - m_rect.x());
        m_rect.setHeight(pos.y() - m_rect.y());
        break;
    case 3: {
        // Bottom-left: the right and top edges stay.
        const double right = m_rect.x() + m_rect.width();
        m_rect = QRectF(pos.x(), m_rect.y(), right - pos.x(), pos.y() - m_rect.y());
        break;
    }
    default:
        break;
    }
    // Far-apart finite positions can still overflow a side.
    if (!std::isfinite(m_rect.width()) || !std::isfinite(m_rect.height()))
        m_rect = before;
}

QPointF ZRectRefGeometry::corner(int index) const
{
    const double x = m_rect.x();
    const double y = m_rect.y();
    switch (index) {
    case 0:
        return QPointF(x, y);
    case 1:
        return QPointF(x + m_rect.width(), y);
    case 2:
        return QPointF(x + m_rect.width(), y + m_rect.height());
    case 3:
        return QPointF(x, y + m_rect.height());
    default:
        return QPointF();
    }
}

double ZRectRefGeometry::absWidth() const
{
    return std::abs(m_rect.width());
}

double ZRectRefGeometry::absHeight() const
{
    return std::abs(m_rect.height());
}

double ZRectRefGeometry::shortSide() const
{
    return std::min(absWidth(), absHeight());
}

double ZRectRefGeometry::longSide() const
{
    return std::max(absWidth(), absHeight());
}

bool ZRectRefGeometry::unitPosition(const QPointF &p, QPointF *unit) const
{
    if (m_rect.width() == 0 || m_rect.height() == 0)
        return false;
    // Dividing by the signed sides covers mirrored rectangles: with x 100 and width -100, p.x 25
    // gives 0.75.
    const QPointF u((p.x() - m_rect.x()) / m_rect.width(), (p.y() - m_rect.y()) / m_rect.height());
    // A tiny non-zero side can still make the quotient overflow.
    if (!zIsFinite(u))
        return false;
    if (unit)
        *unit = u;
    return true;
}

bool ZRectRefGeometry::unitAngle(const QPointF &p, double *angle) const
{
    QPointF u;
    if (!unitPosition(p, &u))
        return false;
    if (angle)
        *angle = QLineF(QPointF(0.5, 0.5), u).angle();
    return true;
}

QPointF ZRectRefGeometry::ellipsePoint(const QRectF &r, double angle)
{
    if (r.isNull())
        return r.center();
    QPainterPath path;
    path.arcMoveTo(r, angle);
    return path.currentPosition();
}

double ZRectRefGeometry::wrap360(double angle)
{
    // Returned unchanged, since fmod would turn an infinity into NaN.
    if (!std::isfinite(angle))
        return angle;
    // Whole turns first, so that a huge value does not loop for ever.
    if (std::abs(angle) > 3600)
        angle = std::fmod(angle, 360.0);
    // The strict comparison lets 360 stand: 720 ends at 360 as well, while -90 becomes 270.
    while (angle > 360)
        angle -= 360;
    while (angle < 0)
        angle += 360;
    return angle;
}

bool ZRectRefGeometry::hasArea() const
{
    return m_rect.width() != 0 && m_rect.height() != 0;
}

bool ZRectRefGeometry::fuzzyEqual(double a, double b)
{
    if (a == b)
        return true;
    // Multiplying instead of dividing avoids a zero divisor. A difference of 1e-11 at 100 scales
    // to 10, which is within 100, so the values count as equal.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

QPointF ZRectRefGeometry::ellipseAnchorPoint(int index) const
{
    if (index < 0 || index > 8)
        return QPointF(-1, -1);
    const double halfWidth = m_rect.width() / 2;
    const double halfHeight = m_rect.height() / 2;
    const QPointF centre(m_rect.x() + halfWidth, m_rect.y() + halfHeight);
    if (index == 0)
        return centre;
    // The anchors of stored documents were placed with this value of pi.
    const double a = (index - 1) * 3.1415926535897 * 0.25;
    // The sine is added to y, which grows downwards: on a 100 by 50 rectangle at the origin, index
    // 3 gives about (50, 50), the bottom end.
    return QPointF(centre.x() + std::cos(a) * halfWidth, centre.y() + std::sin(a) * halfHeight);
}

bool ZRectRefGeometry::handleAngle(const QPointF &p, double *angle) const
{
    double target = 0;
    if (!unitAngle(p, &target))
        return false;
    // The direction of the Bezier point at angle a differs from a by far less than a degree
    // and changes at nearly the same rate, so each correction gains many digits.
    const QRectF unit(0, 0, 1, 1);
    double a = target;
    // Each pass adds the remaining error to the angle, at most eight times. Working in the unit
    // square keeps the rectangle's proportions out of the result.
    for (int i = 0; i < 8; ++i) {
        double error = target - QLineF(unit.center(), ellipsePoint(unit, a)).angle();
        // Takes the short way across the 0/360 seam: a target of 359.9 against a drawn 0.1 gives
        // 359.8, which becomes -0.2.
        if (error > 180)
            error -= 360;
        else if (error < -180)
            error += 360;
        if (std::abs(error) < 1e-13)
            break;
        a += error;
    }
    // Corrections near the seam can leave the range: -0.05 becomes 359.95, and 360 becomes 0.
    if (a < 0)
        a += 360;
    else if (a >= 360)
        a -= 360;
    if (angle)
        *angle = a;
    return true;
}

// The caller's angle is replaced only when handleAngle() succeeds, so a zero side or a fraction
// that is not finite leaves it as it was.
void ZRectRefGeometry::takeHandleAngle(const QPointF &p, double &angle) const
{
    double value = 0;
    if (handleAngle(p, &value))
        angle = value;
}
