// The status line: number fields of a "#" picture filled with the camera values.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include "render/render.h"

const std::string_view Status_Picture =
    " C.Zoom=### tmx=###.### tmy=###.### tmz=###.### C.X= #.# C.Y= #.# C.Z= #.#";

namespace {

// A float's exact decimal expansion ends by the 149th decimal (2^-149), so more
// decimals than this are zeros and need no conversion.
constexpr int32_t Exact_Decimals = 149;

// Room for the 39 integer digits of the float maximum, the point and the decimals.
constexpr std::size_t Digit_Room = 39 + 1 + Exact_Decimals;

struct Field {
    std::size_t length = 0;     // characters in the picture: I + F (+ 1 for the point)
    int32_t integer_places = 0;  // "#" before the point
    int32_t decimals = 0;        // "#" after the point
    bool has_point = false;
};

// The field starting at picture[start], a "#": a run of "#" with at most one
// point, which counts only with a "#" after it.
Field Read_Field(std::string_view picture, std::size_t start) {
    Field field;
    std::size_t k = start;
    for (; k < picture.size() && picture[k] == '#'; ++k) ++field.integer_places;
    if (k + 1 < picture.size() && picture[k] == '.' && picture[k + 1] == '#') {
        field.has_point = true;
        for (++k; k < picture.size() && picture[k] == '#'; ++k) ++field.decimals;
    }
    field.length = k - start;
    return field;
}

void Append_Right(std::string& out, std::size_t width, std::size_t length) {
    if (length < width) out.append(width - length, ' ');
}

// NaN and infinities have no digits: a word in the field instead.
void Append_Non_Finite(std::string& out, const Field& field, float value) {
    const std::string_view word = std::isnan(value) ? "NaN" : value < 0 ? "-Inf" : "Inf";
    Append_Right(out, field.length, word.size());
    out.append(word);
}

// to_chars rounds the exact binary value, so an exact half goes to the even
// digit (0.0625 -> "0.062") and a near half to its true side (2.675f -> "2.67").
// The sign is the value's, also when it rounds to zero ("-0.000"); -0.0 is not negative.
void Append_Number(std::string& out, const Field& field, float value) {
    if (!std::isfinite(value)) {
        Append_Non_Finite(out, field, value);
        return;
    }
    std::array<char, Digit_Room> digits;
    const int32_t converted = std::min(field.decimals, Exact_Decimals);
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(),
                                       std::fabs(double(value)), std::chars_format::fixed,
                                       converted);
    if (written.ec != std::errc()) return;  // cannot happen: Digit_Room fits every float
    const std::string_view rounded(digits.data(), written.ptr - digits.data());
    const std::string_view whole = rounded.substr(0, rounded.find('.'));
    const std::string_view fraction =
        whole.size() < rounded.size() ? rounded.substr(whole.size() + 1) : std::string_view();
    const bool negative = value < 0;
    // The sign takes the only integer place: "-.2".
    const bool bare_point =
        field.has_point && negative && whole == "0" && field.integer_places < 2;

    const std::size_t length = (negative ? 1 : 0) + (bare_point ? 0 : whole.size()) +
                               (field.has_point ? 1 + std::size_t(field.decimals) : 0);
    Append_Right(out, field.length, length);
    if (negative) out += '-';
    if (!bare_point) out.append(whole);
    if (!field.has_point) return;
    out += '.';
    out.append(fraction);
    out.append(std::size_t(field.decimals - converted), '0');
}

void Append_Picture(std::string& out, std::string_view picture, std::span<const float> values) {
    std::size_t next = 0;
    for (std::size_t k = 0; k < picture.size();) {
        if (picture[k] != '#') {
            out += picture[k++];
            continue;
        }
        const Field field = Read_Field(picture, k);
        if (next < values.size())
            Append_Number(out, field, values[next++]);
        else
            out.append(picture.substr(k, field.length));  // no value left: the field stays as written
        k += field.length;
    }
}

}  // namespace

std::string Format_Picture(std::string_view picture, std::span<const float> values) {
    std::string out;
    Append_Picture(out, picture, values);
    return out;
}

void Write_Status_Line(std::string& out, float angle_x, float angle_y, float angle_z) {
    const std::array<float, 7> values = {Camera.Zoom, angle_x, angle_y, angle_z,
                                         Camera.X,    Camera.Y, Camera.Z};
    out.clear();
    Append_Picture(out, Status_Picture, values);
    out.append(Key_Echo);
}

std::string Status_Line(float angle_x, float angle_y, float angle_z) {
    std::string line;
    Write_Status_Line(line, angle_x, angle_y, angle_z);
    return line;
}
