// Clock banner in its three looks and the dot raster it lights.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <ctime>

#include "dottext/dottext.h"

std::function<Clock_Time()> Read_Clock = Real_Local_Time;
std::string Clock_Format;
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
constexpr std::size_t Banner_Width = 16;
constexpr std::string_view Conversions = "HIMSpdmyYab%";

// An unset clock must not throw in the middle of a tick.
Clock_Time Read_Once() { return Read_Clock ? Read_Clock() : Real_Local_Time(); }

void Put_Two_Digits(std::string& text, std::size_t at, int value) {
    const int field = (value % 100 + 100) % 100;
    text[at] = static_cast<char>('0' + field / 10);
    text[at + 1] = static_cast<char>('0' + field % 10);
}

std::string Two_Digits(int value) {
    std::string text = "00";
    Put_Two_Digits(text, 0, value);
    return text;
}

// The hour of the day 0-23, however far outside it the reading is.
int Day_Hour(int hour) { return (hour % 24 + 24) % 24; }

std::string Weekday_Name(const Clock_Time& time) {
    static constexpr std::array<std::string_view, 7> names = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    if (time.Year < -32767 || time.Year > 32767 || time.Month < 1 || time.Month > 12 || time.Day < 1 ||
        time.Day > 31)
        return "???";
    const std::chrono::year_month_day date{std::chrono::year(time.Year),
                                           std::chrono::month(static_cast<unsigned>(time.Month)),
                                           std::chrono::day(static_cast<unsigned>(time.Day))};
    if (!date.ok()) return "???";  // 31 February
    return std::string(names[std::chrono::weekday(std::chrono::sys_days(date)).c_encoding()]);
}

std::string Month_Name(int month) {
    static constexpr std::array<std::string_view, 12> names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return month >= 1 && month <= 12 ? std::string(names[static_cast<std::size_t>(month - 1)]) : "???";
}

std::string Conversion(char name, const Clock_Time& time) {
    switch (name) {
    case 'H': return Two_Digits(time.Hour);
    case 'I': return Two_Digits(Day_Hour(time.Hour) % 12 == 0 ? 12 : Day_Hour(time.Hour) % 12);
    case 'M': return Two_Digits(time.Minute);
    case 'S': return Two_Digits(time.Second);
    case 'p': return Day_Hour(time.Hour) < 12 ? "AM" : "PM";
    case 'd': return Two_Digits(time.Day);
    case 'm': return Two_Digits(time.Month);
    case 'y': return Two_Digits(time.Year);
    case 'Y': return std::to_string(time.Year);
    case 'a': return Weekday_Name(time);
    case 'b': return Month_Name(time.Month);
    default: return "%";
    }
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
    return {local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), local.tm_year + 1900, local.tm_mon + 1,
            local.tm_mday};
}

std::string Time_Text(Clock_Time time) {
    std::string text = "00:00:00";
    Put_Two_Digits(text, 0, time.Hour);
    Put_Two_Digits(text, 3, time.Minute);
    Put_Two_Digits(text, 6, time.Second);
    return text;
}

std::string Clock_Format_Error(std::string_view format) {
    if (format.empty()) return "an empty format shows nothing";
    for (std::size_t at = 0; at < format.size(); ++at) {
        if (format[at] != '%') continue;
        if (++at == format.size()) return "a lone '%' ends it (%% shows a '%')";
        const char name = format[at];
        if (Conversions.find(name) != std::string_view::npos) continue;
        const bool shown = name > ' ' && name < 0x7F;
        return (shown ? "'%" + std::string(1, name) + "' is" : "a '%' followed by that character is") +
               std::string(" no conversion (they are %H %I %M %S %p %d %m %y %Y %a %b %%)");
    }
    return {};
}

std::string Format_Clock_Text(std::string_view format, const Clock_Time& time) {
    std::string text;
    for (std::size_t at = 0; at < format.size(); ++at) {
        if (format[at] == '%' && at + 1 < format.size()) text += Conversion(format[++at], time);
        else text += format[at];
    }
    return text;
}

std::string Compose_Banner() {
    const int look = Time_Text(Read_Once()).back() - '0';
    const Clock_Time reading = Read_Once();
    const std::string text = Clock_Format.empty() ? Time_Text(reading) : Format_Clock_Text(Clock_Format, reading);
    std::string banner;
    if (look % 2 == 0) {
        banner = "*** " + text + " ***";
        std::replace(banner.begin(), banner.end(), ':', '-');
    } else if (look == 3 || look == 7) {
        banner = Square_Digits(" *  " + text + "  * ");
    } else {
        banner = Square_Digits(" ** " + text + " ** ");
    }
    if (banner.size() >= Banner_Width) return banner;
    const std::size_t left = (Banner_Width - banner.size()) / 2;  // the odd blank goes right
    return std::string(left, ' ') + banner + std::string(Banner_Width - banner.size() - left, ' ');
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
