/*
 * Tests the four doubles of a pen record for NaN and infinity, and compares records field by field
 * without a tolerance.
 */
#include "visuals/ZGradientParaPen.h"

#include <cmath>

bool ZGradientParaPen::isFinite() const
{
    return std::isfinite(locationX) && std::isfinite(locationY) && std::isfinite(indent) &&
        std::isfinite(angle);
}

bool ZGradientParaPen::operator==(const ZGradientParaPen &other) const
{
    return type == other.type && locationX == other.locationX && locationY == other.locationY &&
        indent == other.indent && angle == other.angle;
}
