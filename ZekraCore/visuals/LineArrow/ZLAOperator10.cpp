/*
 * Registers and draws a solid diamond with its side corners level with the tip.
 */
#include "visuals/LineArrow/ZLAOperator10.h"

#include "visuals/ZClassRegistry.h"

namespace {
const ZClassRegistrar registrar("ZLAOperator10", &zCreateClassAs<ZLAOperatorBase, ZLAOperator10>);
} // namespace

bool ZLAOperator10::isOutlineHead() const
{
    return false;
}

bool ZLAOperator10::isCenteredOnTip() const
{
    return true;
}

void ZLAOperator10::buildHead()
{
    const double halfWidth = m_width / 2;
    // Measured from the base through the tip, so the tip is the diamond's middle when the base
    // lies half of m_length behind it.
    const QPointF front = dirPoint(m_basePoint, m_tipPoint, m_length);
    QPainterPath head;
    addClosedPolygon(head,
                     { m_basePoint, rightPoint(m_tipPoint, front, halfWidth), front,
                       leftPoint(m_tipPoint, front, halfWidth) });
    m_headPath = head;
    m_cutPercent = -1.0;
}
