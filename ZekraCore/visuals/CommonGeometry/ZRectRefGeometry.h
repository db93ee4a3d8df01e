#pragma once

#include "document/geometry/ZNativeGeometry.h"
#include "runtime/ZekraCoreExport.h"

#include <QRectF>

#include <cmath>

// The base of the geometries whose outline follows one reference rectangle plus a few shape
// parameters stored as ratios of it, so that resizing the rectangle scales the shape.
//
// The rectangle may have a negative width (mirrored left-right) or height (mirrored
// top-bottom); nothing normalises it. Control points 0 to 3 are its corners: top-left
// (x, y), top-right (x + width, y), bottom-right (x + width, y + height) and bottom-left
// (x, y + height). Subclasses add their own handles after them.
//
// No meta-object of its own: it is not a QML type, and the subclasses without properties of
// their own report the class name "ZNativeGeometry".
class ZEKRACORE_EXPORT ZRectRefGeometry : public ZNativeGeometry
{
public:
    explicit ZRectRefGeometry(bool enableFill = true, bool enableStroke = true,
                              QObject *parent = nullptr);
    ZRectRefGeometry(QObject *parent) = delete;
    ~ZRectRefGeometry() override;

    // Indexes 0 to 3 move the corners (1 and 3 move the corner and keep the opposite edges,
    // 2 sets width and height), then the base signals follow. No minimum size is enforced.
    void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                         bool creating = false) override;
    // The corners for 0 to 3, (0, 0) otherwise; the base class has no control points.
    QPointF controlPoint(int index) override;
    // The corners ZP_INNER, the subclass's handles after them (up to controlPointCount())
    // ZP_OUTER, any other index ZP_UNKNOW.
    ZControlPointType controlPointType(int index) override;
    // The outline of the reference rectangle.
    QPainterPath editRefPath() override;

    QRectF rect() const { return m_rect; }
    void setRect(const QRectF &rect) { m_rect = rect; }

protected:
    // Moves the corner of that index (0 to 3); other indexes, and a position or a result that
    // is not finite, change nothing. No signal.
    void moveCorner(int index, const QPointF &pos);
    // The corner of that index (0 to 3), else (0, 0).
    QPointF corner(int index) const;

    // W = |width|, H = |height|, S = min(W, H), L = max(W, H).
    double absWidth() const;
    double absHeight() const;
    double shortSide() const;
    double longSide() const;
    // -1 for a negative value, +1 otherwise.
    static double sgn(double value) { return value < 0 ? -1.0 : 1.0; }

    // The position of p as a fraction of the rectangle: ((p.x - x) / width,
    // (p.y - y) / height). False, and unit untouched, when width or height is zero: such a
    // position is not a number, and callers keep their parameters instead.
    bool unitPosition(const QPointF &p, QPointF *unit) const;
    // The point at the fractions (fx, fy) of the rectangle: (x + fx * width, y + fy * height),
    // where the handles of the subclasses stand.
    QPointF unitPoint(double fx, double fy) const
    {
        return QPointF(m_rect.x() + fx * m_rect.width(), m_rect.y() + fy * m_rect.height());
    }
    // The angle (degrees, counter-clockwise as QLineF::angle) of the line from (0.5, 0.5) to
    // the unit position of p. False, and angle untouched, when the rectangle has no area.
    bool unitAngle(const QPointF &p, double *angle) const;
    // The point of the ellipse inscribed in r at that angle (as QPainterPath::arcMoveTo). A
    // rectangle without width and height is a point, its centre: arcMoveTo would not move.
    static QPointF ellipsePoint(const QRectF &r, double angle);
    // The value brought into 0..360: 360 subtracted while above 360, added while below 0.
    static double wrap360(double angle);

    // True when the rectangle has a non-zero width and height. Parameter handles keep their
    // parameters while it has none: ratios of a zero side are not numbers.
    bool hasArea() const;
    // Equality under a relative tolerance of 1e-12 (0 equals only 0).
    static bool fuzzyEqual(double a, double b);
    // The anchor points of the inscribed ellipse: 0 the centre, 1 to 8 every 45 degrees
    // clockwise on screen from the right-hand end, (-1, -1) for any other index.
    QPointF ellipseAnchorPoint(int index) const;
    // The angle (0..360) whose ellipsePoint on the rectangle lies in the direction of p from
    // the centre, in unit positions: the exact inverse of ellipsePoint, so that a handle set
    // to its own position keeps its angle. The unit angle of p alone would not be: Qt places
    // the point on its Bezier ellipse, slightly off that direction, and every save and load
    // would move the angle a little. False, and angle untouched, as for unitAngle.
    bool handleAngle(const QPointF &p, double *angle) const;
    // What an angle handle moved to p does to its angle: it becomes the handle angle of p, and
    // keeps its value on a rectangle without area. No signal.
    void takeHandleAngle(const QPointF &p, double &angle) const;
    // The setter of an angle property: a finite angle that differs from stored (relative
    // tolerance 1e-12) is stored, announce() emits the property's signal, then the base
    // signals follow. Any other angle changes nothing.
    template <typename Announce>
    void setAngleProperty(double &stored, double angle, Announce announce)
    {
        if (!std::isfinite(angle) || fuzzyEqual(angle, stored))
            return;
        stored = angle;
        announce();
        ZNativeGeometry::setControlPoint(0, corner(0), 0, false);
    }

    QRectF m_rect = QRectF(0, 0, 100, 100);
};
