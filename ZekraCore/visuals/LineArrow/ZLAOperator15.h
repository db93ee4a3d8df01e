#pragma once

#include "visuals/LineArrow/ZLAOperatorBase.h"

// Line-end head type 15. An outline circle centred on the tip, shrunk by the pen's width so that
// the stroked outline keeps within the head's size.
class ZLAOperator15 : public ZLAOperatorBase
{
public:
    bool isCenteredOnTip() const override;
    void buildHead() override;
};
