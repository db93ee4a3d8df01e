/*
 * Registers and draws a solid triangle pointing back along the line.
 */
#include "visuals/LineArrow/ZLAOperator16.h"

#include "visuals/ZClassRegistry.h"

namespace {
const ZClassRegistrar registrar("ZLAOperator16", &zCreateClassAs<ZLAOperatorBase, ZLAOperator16>);
} // namespace

bool ZLAOperator16::isOutlineHead() const
{
    return false;
}

double ZLAOperator16::lineOverlap() const
{
    return m_length - m_penWidth;
}

void ZLAOperator16::buildHead()
{
    // The points are swapped compared with type 1, which puts the apex at the base point.
    m_headPath = triangle(m_tipPoint, m_basePoint, m_length / 2);
}
