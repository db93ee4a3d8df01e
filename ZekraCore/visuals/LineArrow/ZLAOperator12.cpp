/*
 * Registers and draws a solid diamond lying between the base point and a front corner m_length
 * ahead of it.
 */
#include "visuals/LineArrow/ZLAOperator12.h"

#include "visuals/ZClassRegistry.h"

namespace {
const ZClassRegistrar registrar("ZLAOperator12", &zCreateClassAs<ZLAOperatorBase, ZLAOperator12>);
} // namespace

bool ZLAOperator12::isOutlineHead() const
{
    return false;
}

double ZLAOperator12::lineOverlap() const
{
    return m_penWidth;
}

void ZLAOperator12::buildHead()
{
    const double halfWidth = m_width / 2;
    const QPointF front = dirPoint(m_basePoint, m_tipPoint, m_length);
    // The side corners sit halfway along: with m_length 10 they are 5 from the base, m_width / 2
    // to either side.
    const QPointF middle = midPoint(front, m_basePoint);
    QPainterPath head;
    addClosedPolygon(head,
                     { m_basePoint, rightPoint(middle, front, halfWidth), front,
                       leftPoint(middle, front, halfWidth) });
    m_headPath = head;
}
