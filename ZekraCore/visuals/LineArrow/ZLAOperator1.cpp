/*
 * Registers and draws a solid triangular head whose length follows from its width and angle.
 */
#include "visuals/LineArrow/ZLAOperator1.h"

#include "visuals/ZClassRegistry.h"

#include <QtMath>

#include <cmath>

namespace {
const ZClassRegistrar registrar("ZLAOperator1", &zCreateClassAs<ZLAOperatorBase, ZLAOperator1>);
} // namespace

bool ZLAOperator1::isOutlineHead() const
{
    return false;
}

double ZLAOperator1::computeLength(double width, double penWidth) const
{
    // Half the width over the tangent of the half angle: width 10 gives 5 / tan(26.5°), about
    // 10.03.
    Q_UNUSED(penWidth)
    return width / (2 * std::tan(headAngle()));
}

double ZLAOperator1::headAngle() const
{
    return qDegreesToRadians(26.5);
}

void ZLAOperator1::buildHead()
{
    m_headPath = triangle(m_basePoint, m_tipPoint, m_width / 2);
}
