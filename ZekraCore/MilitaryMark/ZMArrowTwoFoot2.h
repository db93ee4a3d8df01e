#pragma once

#include "MilitaryMark/ZMSingleArrowBase.h"

// The two-footed arrow: its first two inner points are the tail corners, the rest its axis. A
// pair of points gains a third (the tip), and the corners are ordered so that the first three
// points are clockwise as ZMilitaryMath::isClockWise counts it. Five factors (f1 to f4 and f6); the
// tail stays open. Handles: barb, barb base and neck corner.
class ZEKRACORE_EXPORT ZMArrowTwoFoot2 : public ZMSingleArrowBase
{
public:
    ZMArrowTwoFoot2();

    QList<double> factors() const override;
    // The curve from the corners' middle through the axis; empty below three inner points.
    QPainterPath editRefPath() const override;
    int editRefCpReduceCount() const override;
    QList<Handle> handles() const override;

protected:
    QPainterPath computeMark(bool creating) override;
    void parseFactors(const QList<double> &factors) override;
    // The points themselves; two points gain a third at twice their distance from their
    // middle, on the left; the corners are swapped when the first three points are not
    // clockwise as ZMilitaryMath::isClockWise counts it.
    QList<QPointF> attachInnerCps(const QList<QPointF> &points, bool creating) override;
};
