#pragma once

#include "visuals/LineArrow/ZLAOperatorBase.h"

// Line-end head type 7. A filled notched head: a triangle whose back edges run from the wings to a
// notch on the line. Half opening angle 26.5 degrees and notch angle 45 degrees; types 8 and 9
// narrow both (the notch angle follows the type number).
class ZLAOperator7 : public ZLAOperatorBase
{
public:
    bool isOutlineHead() const override;
    double computeLength(double width, double penWidth) const override;
    double headAngle() const override;
    void buildHead() override;
};
