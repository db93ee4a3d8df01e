#pragma once

#include "MilitaryMark/ZMArrowCurveEW.h"

// The arrow that widens from its first point: both tail corners lie on that point, so the
// tail has no width and stays open. Handles: barb, barb base and neck corner.
class ZEKRACORE_EXPORT ZMArrowToLarge : public ZMArrowCurveEW
{
public:
    ZMArrowToLarge();

    void moveNeckRight(const QPointF &pos, const QPointF &neck, const QPointF &neckMid) override;

protected:
    // [P0, P0, P1, ..., Pn-1].
    QList<QPointF> attachInnerCps(const QList<QPointF> &points, bool creating) override;
    QPainterPath composeMark(const QList<QPointF> &outline,
                             const QList<QPointF> &attached) override;
};
