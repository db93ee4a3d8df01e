#pragma once

#include "visuals/LineArrow/ZLAOperatorBase.h"

// Line-end head type 20. An arc of 120 degrees of a circle of the head's width, through the tip and
// open towards the front.
class ZLAOperator20 : public ZLAOperatorBase
{
public:
    double computeLength(double width, double penWidth) const override;
    void buildHead() override;
};
