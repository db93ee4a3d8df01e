/*
 * Registers head type 8; its length is 1.49 widths and its notch 0.90 widths back.
 */
#include "visuals/LineArrow/ZLAOperator8.h"

#include "visuals/ZClassRegistry.h"

#include <QtMath>

namespace {
const ZClassRegistrar registrar("ZLAOperator8", &zCreateClassAs<ZLAOperatorBase, ZLAOperator8>);
} // namespace

double ZLAOperator8::headAngle() const
{
    return qDegreesToRadians(18.5);
}
