/*
 * Registers head type 6; its angle puts the barbs' inner point 5.02 pen widths back.
 */
#include "visuals/LineArrow/ZLAOperator6.h"

#include "visuals/ZClassRegistry.h"

#include <QtMath>

namespace {
const ZClassRegistrar registrar("ZLAOperator6", &zCreateClassAs<ZLAOperatorBase, ZLAOperator6>);
} // namespace

double ZLAOperator6::headAngle() const
{
    return qDegreesToRadians(11.5);
}
