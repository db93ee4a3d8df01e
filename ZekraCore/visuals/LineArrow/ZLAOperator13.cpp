/*
 * Registers and draws a solid round head between base and tip.
 */
#include "visuals/LineArrow/ZLAOperator13.h"

#include "visuals/ZClassRegistry.h"

namespace {
const ZClassRegistrar registrar("ZLAOperator13", &zCreateClassAs<ZLAOperatorBase, ZLAOperator13>);
} // namespace

bool ZLAOperator13::isOutlineHead() const
{
    return false;
}

void ZLAOperator13::buildHead()
{
    QPainterPath head;
    // Centred halfway, so a diameter equal to the base-to-tip distance touches both points.
    head.addEllipse(midPoint(m_basePoint, m_tipPoint), m_width / 2, m_length / 2);
    m_headPath = head;
}
