// Clock banner in its three looks and the dot raster it lights.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <ctime>

#include "dottext/dottext.h"

std::function<Clock_Time()> Read_Clock = Real_Local_Time;
std::string Clock_Format;
int32_t Steady_Look = 0;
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
constexpr std::size_t Least_Banner_Width = 16;
constexpr std::size_t Decoration_Width = 4;

// An unset clock must not throw in the middle of a tick.
Clock_Time Read_Once() { return Read_Clock ? Read_Clock() : Real_Local_Time(); }

void Put_Two_Digits(std::string& text, std::size_t at, int value) {
    const int field = (value % 100 + 100) % 100;
    text[at] = static_cast<char>('0' + field / 10);
    text[at + 1] = static_cast<char>('0' + field % 10);
}

// The banner's width in characters.
std::size_t Banner_Columns() { return static_cast<std::size_t>(std::max(Raster_Columns / Cell_Width, 0)); }

// How the banner draws the codes 128 to 255 that have no glyph of their own:
// the base letters of a letter (the first alone when room is short), a look-alike,
// or "?". Null: the code's own glyph (the quotation marks).
constexpr std::array<const char*, 128> Stand_Ins = {
    "?",  "?",  ",",  "f",  "\"", "...", "+", "+", "^", "%", "S", "<", "OE", "?", "Z", "?",    // 80-8F
    "?",  nullptr, nullptr, nullptr, nullptr, ".", "-", "-", "~", "TM", "s", ">", "oe", "?", "z", "Y",  // 90-9F
    " ",  "!",  "c",  "?",  "?",  "?",  "|",  "?",  "\"", "?",  "a",  "\"", "-",  "-",  "?",  "-",  // A0-AF
    "o",  "+",  "2",  "3",  "'",  "u",  "?",  ".",  ",",  "1",  "o",  "\"", "?",  "?",  "?",  "?",  // B0-BF
    "A",  "A",  "A",  "A",  "A",  "A",  "AE", "C",  "E",  "E",  "E",  "E",  "I",  "I",  "I",  "I",  // C0-CF
    "D",  "N",  "O",  "O",  "O",  "O",  "O",  "x",  "O",  "U",  "U",  "U",  "U",  "Y",  "TH", "ss", // D0-DF
    "a",  "a",  "a",  "a",  "a",  "a",  "ae", "c",  "e",  "e",  "e",  "e",  "i",  "i",  "i",  "i",  // E0-EF
    "d",  "n",  "o",  "o",  "o",  "o",  "o",  "/",  "o",  "u",  "u",  "u",  "u",  "y",  "th", "y",  // F0-FF
};

// What draws one character: itself, or its stand-in whole or by its first letter.
std::string_view Drawn_Character(const char& character, bool whole) {
    const auto code = static_cast<unsigned char>(character);
    if (code < ' ' || code == 0x7F) return " ";
    const char* stand_in = code >= 0x80 ? Stand_Ins[code - 0x80] : nullptr;
    if (stand_in == nullptr) return {&character, 1};
    return whole ? std::string_view(stand_in) : std::string_view(stand_in, 1);
}

// The clock text of the last reading asked for: a format is expanded once a second, not each tick.
struct Clock_Text_Record {
    bool valid = false;
    std::string format;
    Clock_Time time;
    std::size_t columns = 0;
    Shown_Clock_Text shown;
};
Clock_Text_Record Last_Clock_Text;

const Shown_Clock_Text& Remembered_Clock_Text(const Clock_Time& time) {
    Clock_Text_Record& last = Last_Clock_Text;
    if (!last.valid || last.time != time || last.format != Clock_Format || last.columns != Banner_Columns()) {
        last.shown = Clock_Text(time);
        last.format = Clock_Format;
        last.time = time;
        last.columns = Banner_Columns();
        last.valid = true;
    }
    return last.shown;
}

// The banner of text between its two decorations, each worn down from the outer
// end to half the room the text leaves in the banner.
std::string Decorated(const std::string& text, std::string_view left, std::string_view right) {
    const std::size_t room = Banner_Columns() - std::min(Banner_Columns(), text.size());
    const std::size_t kept = std::min(Decoration_Width, room / 2);
    return std::string(left.substr(Decoration_Width - kept)) + text + std::string(right.substr(0, kept));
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

std::tm Calendar_Time(const Clock_Time& time) {
    std::tm calendar{};
    calendar.tm_year = time.Year - 1900;
    calendar.tm_mon = time.Month - 1;
    calendar.tm_mday = time.Day;
    calendar.tm_hour = time.Hour;
    calendar.tm_min = time.Minute;
    calendar.tm_sec = time.Second;
    calendar.tm_isdst = time.Dst;
    std::tm normal = calendar;
    if (std::mktime(&normal) == -1) return calendar;  // beyond what time_t holds
    // An hour that summer time skips stays the hour read, not the one mktime moves it to.
    calendar.tm_wday = normal.tm_wday;
    calendar.tm_yday = normal.tm_yday;
    calendar.tm_isdst = normal.tm_isdst;
    calendar.tm_gmtoff = normal.tm_gmtoff;
    calendar.tm_zone = normal.tm_zone;
    return calendar;
}

Clock_Time Real_Local_Time() {
    using namespace std::chrono;
    return Local_Time_At(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

Clock_Time Local_Time_At(int64_t real_ms) {
    const auto now = static_cast<std::time_t>(real_ms / 1000 - (real_ms % 1000 < 0 ? 1 : 0));
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return {};
    // A leap second shows as :59 so the reading stays within 0-59.
    return {local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), local.tm_year + 1900, local.tm_mon + 1,
            local.tm_mday, local.tm_isdst};
}

std::string Time_Text(Clock_Time time) {
    std::string text = "00:00:00";
    Put_Two_Digits(text, 0, time.Hour);
    Put_Two_Digits(text, 3, time.Minute);
    Put_Two_Digits(text, 6, time.Second);
    return text;
}

std::string Drawn_Text(std::string_view text, std::size_t room) {
    for (const bool whole : {true, false}) {
        std::string drawn;
        for (const char& character : text) drawn += Drawn_Character(character, whole);
        if (!whole || drawn.size() <= room) return drawn;
    }
    return {};
}

Shown_Clock_Text Clock_Text(const Clock_Time& time) {
    const std::size_t columns = Banner_Columns();
    if (Clock_Format.empty()) return {Time_Text(time), false};
    // Each character draws as one or more: a text one longer than the banner is cut.
    Shown_Clock_Text shown{Drawn_Text(Format_Clock_Text(Clock_Format, Calendar_Time(time), columns), columns)};
    shown.Cut = shown.Text.size() > columns;
    if (shown.Cut) shown.Text.resize(columns);
    return shown;
}

std::string Cut_Clock_Text_Note(std::string_view format_option) {
    const Shown_Clock_Text shown = Clock_Text(Read_Once());
    if (!shown.Cut) return {};
    return "the " + std::string(format_option) + " text is longer than the sign's " + std::to_string(shown.Text.size()) +
           " characters; it shows '" + Windows_1252_Utf8(shown.Text) + "'";
}

std::string Compose_Banner() {
    const int look = Steady_Look != 0 ? 0 : Time_Text(Read_Once()).back() - '0';
    const std::string& text = Remembered_Clock_Text(Read_Once()).Text;
    std::string banner;
    if (look % 2 == 0) {
        banner = Decorated(text, "*** ", " ***");
        if (Steady_Look == 0) std::replace(banner.begin(), banner.end(), ':', '-');
    } else if (look == 3 || look == 7) {
        banner = Square_Digits(Decorated(text, " *  ", "  * "));
    } else {
        banner = Square_Digits(Decorated(text, " ** ", " ** "));
    }
    if (banner.size() >= Least_Banner_Width) return banner;
    const std::size_t left = (Least_Banner_Width - banner.size()) / 2;  // the odd blank goes right
    return std::string(left, ' ') + banner + std::string(Least_Banner_Width - banner.size() - left, ' ');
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
