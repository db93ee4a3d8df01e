#pragma once

#include "visuals/LineArrow/ZLAOperatorBase.h"

// Line-end head type 1. A filled triangle from the tip back to the base point, with a half opening
// angle of 26.5 degrees; types 2 and 3 narrow it.
class ZLAOperator1 : public ZLAOperatorBase
{
public:
    bool isOutlineHead() const override;
    double computeLength(double width, double penWidth) const override;
    double headAngle() const override;
    void buildHead() override;
};
