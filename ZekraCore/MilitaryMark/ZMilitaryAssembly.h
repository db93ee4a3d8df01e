#pragma once

#include "MilitaryMark/ZMilitaryMarkBase.h"

// The assembly area: a smooth closed loop through three points, the first two spanning its
// base. With two points the third lies a third of the base away from the base's middle, on
// the right of the base (it is not stored). No factors and no handles.
class ZEKRACORE_EXPORT ZMilitaryAssembly : public ZMilitaryMarkBase
{
public:
    ZMilitaryAssembly();

    int maxCpCount() const override;

protected:
    QPainterPath computeMark(bool creating) override;
};
