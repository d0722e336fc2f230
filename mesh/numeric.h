// The one real-to-integer conversion of the program.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Rounds to the nearest integer, ties to even (2.5 -> 2, 3.5 -> 4), as every
// real-to-integer conversion here must. NaN gives 0; values beyond the int32
// range (infinities included) give the nearest end of the range, so no input
// reaches the undefined float-to-int cast.
inline int32_t Round_To_Int32(long double value) {
    if (std::isnan(value)) return 0;
    const long double rounded = std::nearbyint(value);
    if (rounded <= static_cast<long double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (rounded >= static_cast<long double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}
