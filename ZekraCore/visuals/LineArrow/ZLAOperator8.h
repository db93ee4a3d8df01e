#pragma once

#include "visuals/LineArrow/ZLAOperator7.h"

// Line-end head type 8. The notched head of type 7 with a half opening angle of 18.5 degrees (notch
// angle 40).
class ZLAOperator8 : public ZLAOperator7
{
public:
    double headAngle() const override;
};
