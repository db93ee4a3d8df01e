#pragma once

#include "visuals/LineArrow/ZLAOperatorBase.h"

// Line-end head type 11. A filled circle centred on the tip. The line is not shortened.
class ZLAOperator11 : public ZLAOperatorBase
{
public:
    bool isOutlineHead() const override;
    bool isCenteredOnTip() const override;
    void buildHead() override;
};
