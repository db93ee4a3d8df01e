/*
 * Compares fill records exactly, without a tolerance, so one holding a NaN is unequal even to
 * itself; the finite test skips the integer type.
 */
#include "visuals/ZGradientParaFill.h"

#include <cmath>

bool ZGradientParaFill::isFinite() const
{
    return std::isfinite(locationX) && std::isfinite(locationY) && std::isfinite(indent) &&
        std::isfinite(angle);
}

bool ZGradientParaFill::operator==(const ZGradientParaFill &other) const
{
    return type == other.type && locationX == other.locationX && locationY == other.locationY &&
        indent == other.indent && angle == other.angle;
}
