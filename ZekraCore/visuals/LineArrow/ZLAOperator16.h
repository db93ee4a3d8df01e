#pragma once

#include "visuals/LineArrow/ZLAOperatorBase.h"

// Line-end head type 16. A filled reversed triangle: its base runs across the tip and its point
// lies on the line behind it. The line reaches into it up to the pen's width before the tip.
class ZLAOperator16 : public ZLAOperatorBase
{
public:
    bool isOutlineHead() const override;
    double lineOverlap() const override;
    void buildHead() override;
};
