#pragma once

#include "visuals/LineArrow/ZLAOperatorBase.h"

// Line-end head type 18. One bar across the end of the line, as thick as the pen.
class ZLAOperator18 : public ZLAOperatorBase
{
public:
    double computeLength(double width, double penWidth) const override;
    void buildHead() override;
};
