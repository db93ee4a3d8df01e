/*
 * Registers head type 5; its angle puts the barbs' inner point 3.15 pen widths back.
 */
#include "visuals/LineArrow/ZLAOperator5.h"

#include "visuals/ZClassRegistry.h"

#include <QtMath>

namespace {
const ZClassRegistrar registrar("ZLAOperator5", &zCreateClassAs<ZLAOperatorBase, ZLAOperator5>);
} // namespace

double ZLAOperator5::headAngle() const
{
    return qDegreesToRadians(18.5);
}
