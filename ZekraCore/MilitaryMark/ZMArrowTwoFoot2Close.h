#pragma once

#include "MilitaryMark/ZMArrowTwoFoot2.h"

// The two-footed arrow with a swallow tail between its corners. Handles: barb, barb base, neck
// corner and the notch.
class ZEKRACORE_EXPORT ZMArrowTwoFoot2Close : public ZMArrowTwoFoot2
{
public:
    ZMArrowTwoFoot2Close();

    // The curve from the notch through the axis; empty below three inner points.
    QPainterPath editRefPath() const override;
    QList<Handle> handles() const override;

protected:
    QPainterPath composeMark(const QList<QPointF> &outline,
                             const QList<QPointF> &attached) override;
};
