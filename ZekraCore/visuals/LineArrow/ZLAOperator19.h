#pragma once

#include "visuals/LineArrow/ZLAOperatorBase.h"

// Line-end head type 19. Two bars across the line: a short one at the tip and a full-width one at
// the back of the head.
class ZLAOperator19 : public ZLAOperatorBase
{
public:
    double computeLength(double width, double penWidth) const override;
    void buildHead() override;
};
