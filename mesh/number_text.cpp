// Number text: the form numbers take in mesh text, and the reading of it.
// Everything here is locale-independent: the host sets the C locale from the
// environment, and a decimal comma must never reach the mesh text.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "mesh/mesh.h"
#include "mesh/number_text.h"

namespace {

constexpr int First_Digits = 18;     // every magnitude is first taken to this many digits
constexpr int Float_Digits = 7;
constexpr int Integer_Digits = 15;
constexpr int Max_Significant = 18;  // digits that enter a value read
constexpr int Exponent_Cap = 9999;

// The magnitude 0.d1 d2 ... dCount times 10^Point, digits as characters.
struct Decimal {
    std::array<char, 24> Digit{};
    int Count = 0;
    int Point = 0;
};

char* Put_Zeros(char* at, int count) {
    std::memset(at, '0', static_cast<size_t>(count));
    return at + count;
}

char* Put_Text(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

char* Put_Unsigned(char* at, uint64_t value) {
    return std::to_chars(at, at + 20, value).ptr;  // 20 digits hold every uint64
}

// The digit after the n-th decides alone; a 5 goes to the even side.
void Round_To_Digits(Decimal& d, int n) {
    if (d.Count <= n) return;
    const char next = d.Digit[n];
    d.Count = n;
    const bool odd = (d.Digit[n - 1] - '0') % 2 == 1;
    if (next < '5' || (next == '5' && !odd)) return;
    for (int i = n - 1; i >= 0; --i) {
        if (d.Digit[i] != '9') {
            ++d.Digit[i];
            return;
        }
        d.Digit[i] = '0';
    }
    d.Digit[0] = '1';  // carry out of the first digit: all zeros behind it
    d.Count = 1;
    ++d.Point;
}

void Drop_Trailing_Zeros(Decimal& d) {
    while (d.Count > 1 && d.Digit[d.Count - 1] == '0') --d.Count;
}

char* Put_Exponent_Form(char* at, std::string_view digits, int point, int n) {
    *at++ = digits[0];
    if (digits.size() > 1) {
        *at++ = '.';
        at = Put_Text(at, digits.substr(1));
    }
    *at++ = 'E';
    *at++ = point > n ? '+' : '-';
    return Put_Unsigned(at, static_cast<uint64_t>(point > n ? point - 1 : 1 - point));
}

char* Put_Decimal(char* at, bool negative, const Decimal& d, int n) {
    *at++ = negative ? '-' : ' ';
    const int m = d.Count;
    const int p = d.Point;
    const std::string_view digits(d.Digit.data(), static_cast<size_t>(m));
    if (p >= m && p <= n) {
        at = Put_Text(at, digits);
        return Put_Zeros(at, p - m);
    }
    if (p < m && m - p <= n && p > 0) {
        at = Put_Text(at, digits.substr(0, static_cast<size_t>(p)));
        *at++ = '.';
        return Put_Text(at, digits.substr(static_cast<size_t>(p)));
    }
    if (p < m && m - p <= n) {
        *at++ = '.';  // no zero before the point
        at = Put_Zeros(at, -p);
        return Put_Text(at, digits);
    }
    return Put_Exponent_Form(at, digits, p, n);
}

// "d.ddddddddddddddddde+XX" from to_chars: the 18 digits, correctly rounded.
Decimal First_Rounding(double magnitude) {
    char text[40];
    const auto result = std::to_chars(text, text + sizeof text, magnitude,
                                      std::chars_format::scientific, First_Digits - 1);
    Decimal d;
    d.Digit[0] = text[0];
    for (int i = 1; i < First_Digits; ++i) d.Digit[i] = text[i + 1];
    d.Count = First_Digits;
    const char* at = text + First_Digits + 2;  // past the digits, the point and the 'e'
    const bool negative = *at == '-';
    int exponent = 0;
    std::from_chars(at + 1, result.ptr, exponent);
    d.Point = (negative ? -exponent : exponent) + 1;
    return d;
}

long double Power_Of_Ten(int k) {
    // 10^k is exact in a 64-bit mantissa up to k = 27 (5^27 < 2^64).
    static constexpr auto table = [] {
        std::array<long double, 28> powers{};
        long double p = 1;
        for (auto& entry : powers) {
            entry = p;
            p *= 10;
        }
        return powers;
    }();
    return table[static_cast<size_t>(k)];
}

// mantissa x 10^power, correctly rounded to long double.
long double Scaled(uint64_t mantissa, int64_t power) {
    if (mantissa == 0) return 0;
    constexpr bool exact = std::numeric_limits<long double>::digits >= 64;
    if (exact && power >= 0 && power <= 27)
        return static_cast<long double>(mantissa) * Power_Of_Ten(static_cast<int>(power));
    if (exact && power < 0 && power >= -27)
        return static_cast<long double>(mantissa) / Power_Of_Ten(static_cast<int>(-power));
    // No decimal point in this text, so strtold reads it the same in every locale.
    constexpr int64_t limit = 100000;  // far past the long double range either way
    const int64_t clamped = power < -limit ? -limit : (power > limit ? limit : power);
    char text[48];
    char* end = std::to_chars(text, text + 20, mantissa).ptr;
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text - 1, clamped).ptr;
    *end = '\0';
    return std::strtold(text, nullptr);
}

bool Is_Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// Exponent part starting at text[i]; a letter without digits gives 0.
int Read_Exponent(std::string_view text, size_t i) {
    if (i >= text.size()) return 0;
    const char letter = text[i];
    if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') return 0;
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int exponent = 0;
    for (; i < text.size() && Is_Digit(text[i]); ++i)
        exponent = std::min(exponent * 10 + (text[i] - '0'), Exponent_Cap);
    return negative ? -exponent : exponent;
}

}  // namespace

char* Put_Any_Number_Text(char* at, float value) {
    if (!std::isfinite(value) || value == 0) return Put_Text(at, " 0");
    const bool negative = std::signbit(value);
    const float magnitude = std::fabs(value);
    if (magnitude < 1e7f && magnitude == std::trunc(magnitude)) {
        // A whole number of at most 7 digits is its own text.
        *at++ = negative ? '-' : ' ';
        return Put_Unsigned(at, static_cast<uint64_t>(Round_To_Int32(magnitude)));
    }
    Decimal d = First_Rounding(static_cast<double>(magnitude));
    Round_To_Digits(d, Float_Digits);
    Drop_Trailing_Zeros(d);
    return Put_Decimal(at, negative, d, Float_Digits);
}

char* Put_Any_Number_Text(char* at, int64_t value) {
    if (value == 0) return Put_Text(at, " 0");
    const bool negative = value < 0;
    const auto bits = static_cast<uint64_t>(value);
    const uint64_t magnitude = negative ? 0 - bits : bits;  // also right for the most negative
    constexpr uint64_t plain_limit = 1'000'000'000'000'000;  // 10^15: no rounding below it
    if (magnitude < plain_limit) {
        *at++ = negative ? '-' : ' ';
        return Put_Unsigned(at, magnitude);
    }
    Decimal d;
    char* const first = d.Digit.data();
    d.Count = static_cast<int>(std::to_chars(first, first + d.Digit.size(), magnitude).ptr - first);
    d.Point = d.Count;
    Round_To_Digits(d, First_Digits);  // the 19th digit is the last one: a true half-even
    Round_To_Digits(d, Integer_Digits);
    Drop_Trailing_Zeros(d);
    return Put_Decimal(at, negative, d, Integer_Digits);
}

void Append_Number_Text(std::string& out, float value) {
    char text[Number_Text_Room];
    out.append(text, Put_Number_Text(text, value));
}

void Append_Number_Text(std::string& out, int64_t value) {
    char text[Number_Text_Room];
    out.append(text, Put_Number_Text(text, value));
}

long double Read_Number(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && Is_Blank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint64_t mantissa = 0;
    int significant = 0;
    int64_t power = 0;  // digits past the 18th before the point, minus digits after it
    bool any_digit = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!Is_Digit(c)) break;
        any_digit = true;
        if (significant == 0 && c == '0') {
            power -= point ? 1 : 0;
        } else if (significant < Max_Significant) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
            ++significant;
            power -= point ? 1 : 0;
        } else {
            power += point ? 0 : 1;
        }
    }
    if (!any_digit) return 0;
    const long double magnitude = Scaled(mantissa, power + Read_Exponent(text, i));
    return negative ? -magnitude : magnitude;
}
