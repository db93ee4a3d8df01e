/*
 * Registers head type 2 by name and supplies its half opening angle in radians.
 */
#include "visuals/LineArrow/ZLAOperator2.h"

#include "visuals/ZClassRegistry.h"

#include <QtMath>

namespace {
const ZClassRegistrar registrar("ZLAOperator2", &zCreateClassAs<ZLAOperatorBase, ZLAOperator2>);
} // namespace

double ZLAOperator2::headAngle() const
{
    return qDegreesToRadians(18.5);
}
