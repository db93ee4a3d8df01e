#pragma once

#include "visuals/LineArrow/ZLAOperatorBase.h"

// Line-end head type 21. An outline chevron with a bar across the tip; half opening angle 26.5
// degrees.
class ZLAOperator21 : public ZLAOperatorBase
{
public:
    double computeLength(double width, double penWidth) const override;
    double headAngle() const override;
    void buildHead() override;
};
