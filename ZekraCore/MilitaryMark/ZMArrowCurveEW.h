#pragma once

#include "MilitaryMark/ZMArrowCurve.h"

// The curved arrow whose tail is exactly as wide as its neck, closed by a straight tail edge.
// Handles: barb, barb base and neck corner; the neck handle changes only the width.
class ZEKRACORE_EXPORT ZMArrowCurveEW : public ZMArrowCurve
{
public:
    ZMArrowCurveEW();

    QList<Handle> handles() const override;
    void moveNeckRight(const QPointF &pos, const QPointF &neck, const QPointF &neckMid) override;

protected:
    // Sets f5 to the neck width's share and places the corners square to the axis's tangent
    // at the first point.
    QList<QPointF> attachInnerCps(const QList<QPointF> &points, bool creating) override;
    QPainterPath composeMark(const QList<QPointF> &outline,
                             const QList<QPointF> &attached) override;
};
