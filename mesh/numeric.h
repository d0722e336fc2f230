// The precisions reals are worked in, and the one real-to-integer conversion of the program.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Every stored real is a float; an expression between stored values runs in one
// of these and is rounded to float when stored. Extended_Real (80 bits on x86)
// where the value feeds back into the next tick (the motion, the frame's matrix);
// Double_Real for per-vertex and per-face work, which it keeps exact enough and
// fast (a product of two floats is exact in it).
using Extended_Real = long double;
using Double_Real = double;

inline float To_Float(Extended_Real value) { return static_cast<float>(value); }
inline float To_Float(Double_Real value) { return static_cast<float>(value); }

// Rounds to the nearest integer, ties to even (2.5 -> 2, 3.5 -> 4), as every
// real-to-integer conversion here must. NaN gives 0; values beyond the int32
// range (infinities included) give the nearest end of the range, so no input
// reaches the undefined float-to-int cast.
inline int32_t Round_To_Int32(long double value) {
    constexpr long double lowest = std::numeric_limits<int32_t>::min();
    constexpr long double highest = std::numeric_limits<int32_t>::max();
    if (std::isnan(value)) return 0;
    if (value <= lowest) return std::numeric_limits<int32_t>::min();
    if (value >= highest) return std::numeric_limits<int32_t>::max();
    // Adding 1.5 * 2^63 leaves no fraction bits, so the sum rounds in the default
    // nearest-even mode; much cheaper than nearbyint, which saves the FP environment.
    constexpr long double shifter = 0x1.8p63L;
    const long double rounded = (value + shifter) - shifter;
    return static_cast<int32_t>(static_cast<double>(rounded));
}

// The same for a double (and a float, which converts exactly), without 80-bit arithmetic.
inline int32_t Round_To_Int32(double value) {
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    if (std::isnan(value)) return 0;
    if (value <= lowest) return std::numeric_limits<int32_t>::min();
    if (value >= highest) return std::numeric_limits<int32_t>::max();
    constexpr double shifter = 0x1.8p52;  // below 2^31 in magnitude, the sum keeps no fraction bits
    return static_cast<int32_t>((value + shifter) - shifter);
}
