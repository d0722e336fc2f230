// Clock banner in its three looks and the dot raster it lights.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ctime>

#include "dottext/dottext.h"

std::function<Clock_Time()> Read_Clock = Real_Local_Time;
int32_t Raster_Rows = 0;
int32_t Raster_Columns = 0;

void Start_Dot_Text() {
    Raster_Rows = 7;
    Raster_Columns = 108;
    Build_Glyph_Table(Glyph);
}
Dot_Matrix Dot_Raster;

namespace {

constexpr int Cell_Width = Glyph_Columns + 1;  // glyph columns and a dark gap
constexpr unsigned char Square_Offset = 176;   // "." "/" "0"-"9" to their square glyphs

// An unset clock must not throw in the middle of a tick.
Clock_Time Read_Once() { return Read_Clock ? Read_Clock() : Real_Local_Time(); }

void Put_Two_Digits(std::string& text, std::size_t at, int value) {
    const int field = (value % 100 + 100) % 100;
    text[at] = static_cast<char>('0' + field / 10);
    text[at + 1] = static_cast<char>('0' + field % 10);
}

// Character i of the banner fitted to its field: padded on the right with blanks
// (the cut needs nothing, characters past the field are never asked for).
unsigned char Fitted_Code(std::string_view banner, int i) {
    const auto at = static_cast<std::size_t>(i);
    return at < banner.size() ? static_cast<unsigned char>(banner[at]) : ' ';
}

// Writes the 5 glyph columns of one character; its gap column stays dark from Create.
void Light_Cell(const std::array<std::string, Glyph_Rows>& rows, int first_column,
                Dot_Matrix& raster) {
    for (int row = 0; row < Glyph_Rows; ++row) {
        const std::string& dots = rows[row];
        const int known = std::min(static_cast<int>(dots.size()), Glyph_Columns);
        for (int k = 0; k < known; ++k)
            raster(row + 1, first_column + k) = dots[k] == 'X' ? 1 : 0;
    }
}

}  // namespace

Clock_Time Real_Local_Time() {
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return {};
    // A leap second shows as :59 so the reading stays within 0-59.
    return {local.tm_hour, local.tm_min, std::min(local.tm_sec, 59)};
}

std::string Time_Text(Clock_Time time) {
    std::string text = "00:00:00";
    Put_Two_Digits(text, 0, time.Hour);
    Put_Two_Digits(text, 3, time.Minute);
    Put_Two_Digits(text, 6, time.Second);
    return text;
}

std::string Compose_Banner() {
    const int look = Time_Text(Read_Once()).back() - '0';
    const std::string time_text = Time_Text(Read_Once());
    if (look % 2 == 0) {
        std::string banner = "*** " + time_text + " ***";
        std::replace(banner.begin(), banner.end(), ':', '-');
        return banner;
    }
    if (look == 3 || look == 7) return Square_Digits(" *  " + time_text + "  * ");
    return Square_Digits(" ** " + time_text + " ** ");
}

std::string Square_Digits(std::string text) {
    for (char& c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code >= '.' && code <= '9') c = static_cast<char>(code + Square_Offset);
    }
    return text;
}

void Dot_Matrix::Create(int last_row, int last_column) {
    Last_Row = std::max(last_row, -1);
    Last_Column = std::max(last_column, -1);
    const auto count =
        (static_cast<std::size_t>(Last_Row) + 1) * (static_cast<std::size_t>(Last_Column) + 1);
    Cells.assign(count, 0);  // keeps the old capacity, so an unchanged size never reallocates
}

void Make_Dot_Raster(const Glyph_Table& glyph, std::string_view banner, Dot_Matrix& raster) {
    const int width = std::max(Raster_Columns / Cell_Width, 0);
    raster.Create(Glyph_Rows, Cell_Width * width);
    for (int i = 0; i < width; ++i)
        Light_Cell(glyph[Fitted_Code(banner, i)], Cell_Width * i + 1, raster);
}
