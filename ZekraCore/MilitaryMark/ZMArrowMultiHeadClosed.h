#pragma once

#include "MilitaryMark/ZMArrowMultiHead.h"

// The multi-head arrow closed along its tails: after the last head's right edge the outline
// returns by a smooth curve through the middles of the heads' tails to its start.
class ZEKRACORE_EXPORT ZMArrowMultiHeadClosed : public ZMArrowMultiHead
{
public:
    ZMArrowMultiHeadClosed();

protected:
    QPainterPath assembleOutlines(const QList<QList<QPointF>> &outlines) override;
};
