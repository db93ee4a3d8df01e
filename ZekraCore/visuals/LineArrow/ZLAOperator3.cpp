/*
 * Registers head type 3 by name and supplies its half opening angle in radians.
 */
#include "visuals/LineArrow/ZLAOperator3.h"

#include "visuals/ZClassRegistry.h"

#include <QtMath>

namespace {
const ZClassRegistrar registrar("ZLAOperator3", &zCreateClassAs<ZLAOperatorBase, ZLAOperator3>);
} // namespace

double ZLAOperator3::headAngle() const
{
    return qDegreesToRadians(11.5);
}
