#pragma once

#include "visuals/LineArrow/ZLAOperator7.h"

// Line-end head type 9. The notched head of type 7 with a half opening angle of 11.5 degrees (notch
// angle 26.5).
class ZLAOperator9 : public ZLAOperator7
{
public:
    double headAngle() const override;
};
