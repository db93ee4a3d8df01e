/*
 * Registers and draws a circular outline around the tip.
 */
#include "visuals/LineArrow/ZLAOperator15.h"

#include "visuals/ZClassRegistry.h"

namespace {
const ZClassRegistrar registrar("ZLAOperator15", &zCreateClassAs<ZLAOperatorBase, ZLAOperator15>);
} // namespace

bool ZLAOperator15::isCenteredOnTip() const
{
    return true;
}

void ZLAOperator15::buildHead()
{
    QPainterPath head;
    // The stroke adds half the pen outside: width 10 and pen 2 give radius 4, reaching 5.
    head.addEllipse(m_tipPoint, (m_width - m_penWidth) / 2, (m_length - m_penWidth) / 2);
    m_headPath = head;
}
