#pragma once

#include <cmath>

// The five numbers a shape builds a gradient from; ZGradientParaFill and ZGradientParaPen give
// them their meaning for a fill and for a pen. Record is the type built on this one, so that
// a fill's parameters and a pen's stay two types that never compare with each other.
template <typename Record> struct ZGradientParaRecord
{
    int type = 0;
    double locationX = 0;
    double locationY = 0;
    double indent = 0;
    double angle = 0;

    // True when every number is finite; records that are not are never stored.
    bool isFinite() const
    {
        return std::isfinite(locationX) && std::isfinite(locationY) && std::isfinite(indent) &&
            std::isfinite(angle);
    }
    bool operator==(const Record &other) const
    {
        return type == other.type && locationX == other.locationX && locationY == other.locationY &&
            indent == other.indent && angle == other.angle;
    }
    bool operator!=(const Record &other) const { return !(*this == other); }
};
