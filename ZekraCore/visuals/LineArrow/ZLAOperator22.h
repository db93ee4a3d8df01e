#pragma once

#include "visuals/LineArrow/ZLAOperatorBase.h"

// Line-end head type 22. A filled notched head (notch angle 45 degrees) set back by the pen's width
// behind a filled bar across the tip; half opening angle 18.5 degrees.
class ZLAOperator22 : public ZLAOperatorBase
{
public:
    bool isOutlineHead() const override;
    double computeLength(double width, double penWidth) const override;
    double headAngle() const override;
    void buildHead() override;
};
