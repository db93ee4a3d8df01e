#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZTailGeometry.h"

// An elliptical speech bubble whose tail points at a free tip.
//
// The angles are worked out in the unit square, whose circle of radius 0.5 about its centre
// is the ellipse of the reference rectangle. The tail leaves the ellipse over a span of
// angles centred on the direction of the tip; the span never exceeds the angle between the
// tangents from the tip (so the tail edges do not cut into the ellipse) and is at least one
// degree. A tip on or inside the ellipse shows the ellipse alone.
//
// Control points: 0-3 the corners, 4 the tip, 5 the tail-span handle on the ellipse at the
// counter-clockwise end of the span.
class ZEKRACORE_EXPORT ZCircleTail : public ZTailGeometry
{
public:
    explicit ZCircleTail(QObject *parent = nullptr);
    ~ZCircleTail() override;

    QPainterPath path() override;

    // The stored tail span in degrees and the span drawn: the stored one within 1 and the
    // largest span the tip allows.
    double tailSpan() const { return m_tailSpan; }
    double effectiveTailSpan() const;

protected:
    // Sets the span to twice the counter-clockwise angle from the tip's direction to the
    // handle (a clockwise handle counts as 0), within 1 and the largest span.
    void setTailHandle(const QPointF &unit) override;
    // The ellipse's point at the counter-clockwise end of the span.
    QPointF tailHandle() const override;

private:
    // Distance from the centre of the unit square to the tip's unit position.
    double tipDistance() const;
    // The angle between the tangents from the tip to the unit circle, 180 for a tip on or
    // inside it.
    double largestSpan() const;
    // The direction of the tip seen from the centre of the unit square.
    double tipAngle() const;
    // The point of the unit circle (radius 0.5 about the centre of the unit square) in that
    // direction, mapped into the rectangle: a point of the ellipse.
    QPointF ellipsePointAt(double angle) const;

    double m_tailSpan = 50;
};
