/*
 * Registers and draws a solid round head around the tip.
 */
#include "visuals/LineArrow/ZLAOperator11.h"

#include "visuals/ZClassRegistry.h"

namespace {
const ZClassRegistrar registrar("ZLAOperator11", &zCreateClassAs<ZLAOperatorBase, ZLAOperator11>);
} // namespace

bool ZLAOperator11::isOutlineHead() const
{
    return false;
}

bool ZLAOperator11::isCenteredOnTip() const
{
    return true;
}

void ZLAOperator11::buildHead()
{
    QPainterPath head;
    // The radii follow the x and y axes, not the line's direction; equal width and length give a
    // circle.
    head.addEllipse(m_tipPoint, m_width / 2, m_length / 2);
    m_headPath = head;
    m_cutPercent = -1.0;
}
