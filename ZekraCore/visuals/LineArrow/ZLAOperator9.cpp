/*
 * Registers head type 9; its length is 2.46 widths and its notch 1.45 widths back.
 */
#include "visuals/LineArrow/ZLAOperator9.h"

#include "visuals/ZClassRegistry.h"

#include <QtMath>

namespace {
const ZClassRegistrar registrar("ZLAOperator9", &zCreateClassAs<ZLAOperatorBase, ZLAOperator9>);
} // namespace

double ZLAOperator9::headAngle() const
{
    return qDegreesToRadians(11.5);
}
