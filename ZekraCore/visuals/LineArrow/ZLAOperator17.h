#pragma once

#include "visuals/LineArrow/ZLAOperatorBase.h"

// Line-end head type 17. An outline reversed triangle, drawn inside the head so that the stroked
// outline keeps within it.
class ZLAOperator17 : public ZLAOperatorBase
{
public:
    double lineOverlap() const override;
    double baseOffset() const override;
    void buildHead() override;
};
