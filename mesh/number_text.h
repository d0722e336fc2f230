// Number text written straight into a character buffer, for the writers' lines.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>

// Room enough for any number text (the longest, an int64 in exponent form, has 21 bytes).
constexpr size_t Number_Text_Room = 32;

// Writes the number text Append_Number_Text appends, at `at`; returns its end.
char* Put_Any_Number_Text(char* at, float value);
char* Put_Any_Number_Text(char* at, int64_t value);

// The same; the scene's whole numbers below 10^7, each its own text, are written here.
inline char* Put_Number_Text(char* at, float value) {
    const float magnitude = std::fabs(value);
    if (!(magnitude < 1e7f)) return Put_Any_Number_Text(at, value);  // also NaN, infinities
    const auto whole = static_cast<uint32_t>(magnitude);  // used only when exact, as Round_To_Int32
    if (static_cast<float>(whole) != magnitude) return Put_Any_Number_Text(at, value);
    *at++ = whole != 0 && std::signbit(value) ? '-' : ' ';
    return std::to_chars(at, at + 7, whole).ptr;
}

// The same for integers below 10^15, which need no rounding either.
inline char* Put_Number_Text(char* at, int64_t value) {
    if (value < 0 || value >= 1'000'000'000'000'000) return Put_Any_Number_Text(at, value);
    *at++ = ' ';
    return std::to_chars(at, at + 15, static_cast<uint64_t>(value)).ptr;
}
