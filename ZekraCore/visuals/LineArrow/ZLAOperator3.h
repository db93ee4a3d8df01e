#pragma once

#include "visuals/LineArrow/ZLAOperator1.h"

// Line-end head type 3. The filled triangle of type 1 with a half opening angle of 11.5 degrees.
class ZLAOperator3 : public ZLAOperator1
{
public:
    double headAngle() const override;
};
