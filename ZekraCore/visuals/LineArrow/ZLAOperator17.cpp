#include "visuals/LineArrow/ZLAOperator17.h"

#include "visuals/ZClassRegistry.h"

#include <QLineF>

#include <cmath>

namespace {
const ZClassRegistrar registrar("ZLAOperator17", &zCreateClassAs<ZLAOperatorBase, ZLAOperator17>);
} // namespace

double ZLAOperator17::lineOverlap() const
{
    return m_penWidth / 2;
}

double ZLAOperator17::baseOffset() const
{
    return -m_penWidth;
}

void ZLAOperator17::buildHead()
{
    const double pw = m_penWidth;
    m_tipPoint =
        dirPoint(m_basePoint, m_tipPoint, QLineF(m_basePoint, m_tipPoint).length() - pw / 2);
    // The stroke's half width measured along the slanted sides. A head without length (a
    // pen narrower than 1) has no slant rather than an undefined one.
    const double slope = m_length != 0 ? (m_width / 2) / m_length : 0;
    const double k = (pw / std::cos(std::atan(slope))) / 2;
    const double halfBase = m_width / 2 - k;
    m_headPath = triangle(m_tipPoint, m_basePoint, halfBase);
}
