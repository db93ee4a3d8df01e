#pragma once

#include "visuals/LineArrow/ZLAOperator4.h"

// Line-end head type 5. The barbed head of type 4 with a half opening angle of 18.5 degrees.
class ZLAOperator5 : public ZLAOperator4
{
public:
    double headAngle() const override;
};
