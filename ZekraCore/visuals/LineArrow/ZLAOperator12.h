#pragma once

#include "visuals/LineArrow/ZLAOperatorBase.h"

// Line-end head type 12. A filled diamond whose front corner is the tip; the line reaches the pen's
// width into it.
class ZLAOperator12 : public ZLAOperatorBase
{
public:
    bool isOutlineHead() const override;
    double lineOverlap() const override;
    void buildHead() override;
};
