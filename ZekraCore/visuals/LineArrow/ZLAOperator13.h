#pragma once

#include "visuals/LineArrow/ZLAOperatorBase.h"

// Line-end head type 13. A filled circle whose front touches the tip.
class ZLAOperator13 : public ZLAOperatorBase
{
public:
    bool isOutlineHead() const override;
    void buildHead() override;
};
