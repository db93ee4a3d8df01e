#pragma once

#include "visuals/LineArrow/ZLAOperatorBase.h"

// Line-end head type 4. A filled barbed head: two barbs of the pen's width meet at the tip, joined
// on the line by a point the pen's width over sin(angle) behind it. Half opening angle 26.5
// degrees; types 5 and 6 narrow it.
class ZLAOperator4 : public ZLAOperatorBase
{
public:
    bool isOutlineHead() const override;
    double computeLength(double width, double penWidth) const override;
    double headAngle() const override;
    void buildHead() override;
};
