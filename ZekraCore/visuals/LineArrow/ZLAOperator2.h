#pragma once

#include "visuals/LineArrow/ZLAOperator1.h"

// Line-end head type 2. The filled triangle of type 1 with a half opening angle of 18.5 degrees.
class ZLAOperator2 : public ZLAOperator1
{
public:
    double headAngle() const override;
};
