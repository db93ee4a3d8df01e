#pragma once

#include <cmath>
#include <limits>

// value truncated towards zero and limited to the int range; NaN gives 0. The rule of every
// value that the styles keep as a whole number though it arrives as a real one (a setter's
// argument, a saved style's JSON number, a gradient's type).
inline int zTruncatedInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(value);
}
