#pragma once

#include "visuals/LineArrow/ZLAOperatorBase.h"

// Line-end head type 14. An outline diamond centred on the tip, drawn inside the head's square so
// that the stroked outline keeps within it; the line ends at its back corner.
class ZLAOperator14 : public ZLAOperatorBase
{
public:
    bool isCenteredOnTip() const override;
    double lineOverlap() const override;
    void buildHead() override;
};
