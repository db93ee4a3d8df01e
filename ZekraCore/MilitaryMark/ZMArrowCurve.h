#pragma once

#include "MilitaryMark/ZMSingleArrowBase.h"

// The curved attack arrow: the tail corners lie square to the first axis segment on either
// side of the first point, f5 of the axis length apart; the tail stays open. Handles: barb,
// barb base, neck corner and right tail corner.
class ZEKRACORE_EXPORT ZMArrowCurve : public ZMSingleArrowBase
{
public:
    ZMArrowCurve();

    int simpleMaxCpCount() const override;
    QList<Handle> handles() const override;

protected:
    // [left corner, right corner, P1, ..., Pn-1]; while creating, the head factors grow with
    // the arrow.
    QList<QPointF> attachInnerCps(const QList<QPointF> &points, bool creating) override;
};
