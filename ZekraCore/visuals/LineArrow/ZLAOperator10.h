#pragma once

#include "visuals/LineArrow/ZLAOperatorBase.h"

// Line-end head type 10. A filled diamond centred on the tip, as long as it is wide. The line is
// not shortened.
class ZLAOperator10 : public ZLAOperatorBase
{
public:
    bool isOutlineHead() const override;
    bool isCenteredOnTip() const override;
    void buildHead() override;
};
