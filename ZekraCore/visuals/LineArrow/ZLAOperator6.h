#pragma once

#include "visuals/LineArrow/ZLAOperator4.h"

// Line-end head type 6. The barbed head of type 4 with a half opening angle of 11.5 degrees.
class ZLAOperator6 : public ZLAOperator4
{
public:
    double headAngle() const override;
};
