#pragma once

#include "MilitaryMark/ZMArrowCurve.h"

// The curved arrow with a swallow tail: the tail line is notched towards the tip at f6 of the
// axis. Handles: barb, barb base, neck corner, right tail corner and the notch.
class ZEKRACORE_EXPORT ZMArrowCurveSwallow : public ZMArrowCurve
{
public:
    ZMArrowCurveSwallow();

    QList<Handle> handles() const override;
    // The axis curve starting at the notch instead of the first point.
    QPainterPath editRefPath() const override;

protected:
    QPainterPath composeMark(const QList<QPointF> &outline,
                             const QList<QPointF> &attached) override;
    QList<QPointF> notchCorners() const override;

private:
    QPointF m_cornerA;
    QPointF m_cornerB;
};
