// Clock banner in its three looks and the dot raster it lights.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <utility>

#include "dottext/dottext.h"
#include "text/code_page.h"
#include "text/stand_ins.h"
#include "text/utf8.h"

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

constexpr char16_t Unknown = u'?';  // what draws a character that has no glyph nor stand-in
constexpr int Deepest_Stand_In = 3;  // Ǣ Æ AE: a stand-in's stand-in, and no further

// The glyph of a character that has one of its own, or 0.
char16_t Own_Glyph(char32_t character) {
    if (character >= ' ' && character < 0x7F) return static_cast<char16_t>(character);
    if (const int byte = Windows_1252_Byte(character); byte >= 145 && byte <= 148) return static_cast<char16_t>(byte);
    if (character < 0x370) return 0;  // the sheet's letters are all Greek or Cyrillic
    const std::size_t at = Sheet_Letters.find(character);
    return at == std::u32string_view::npos ? 0 : static_cast<char16_t>(256 + at);
}

// Appends what draws one character: its glyph, its twin's, or its stand-in whole or
// by its first letter; "?" for none.
void Draw_Character(char32_t character, bool whole, Glyph_Codes& drawn, int depth = 0) {
    if (character < ' ' || character == 0x7F) {  // a control: a blank
        drawn += u' ';
        return;
    }
    if (const char16_t glyph = Own_Glyph(character); glyph != 0) {
        drawn += glyph;
        return;
    }
    for (std::size_t at = 0; at + 1 < Twin_Letters.size(); at += 2)
        if (Twin_Letters[at] == character) return Draw_Character(Twin_Letters[at + 1], whole, drawn, depth);
    std::u32string_view stand_in = depth < Deepest_Stand_In ? Stand_In(character) : std::u32string_view();
    if (stand_in.empty()) {
        drawn += Unknown;
        return;
    }
    if (!whole) stand_in = stand_in.substr(0, 1);
    for (const char32_t letter : stand_in) Draw_Character(letter, whole, drawn, depth + 1);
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
Glyph_Codes Decorated(const Glyph_Codes& text, std::u16string_view left, std::u16string_view right) {
    const std::size_t room = Banner_Columns() - std::min(Banner_Columns(), text.size());
    const std::size_t kept = std::min(Decoration_Width, room / 2);
    Glyph_Codes banner;
    banner.reserve(text.size() + 2 * kept);  // one allocation a tick: few codes fit in the string itself
    banner.append(left.substr(Decoration_Width - kept)).append(text).append(right.substr(0, kept));
    return banner;
}

// Character i of the banner fitted to its field: padded on the right with blanks
// (the cut needs nothing, characters past the field are never asked for); a code
// past the font draws as "?".
int Fitted_Code(std::u16string_view banner, int i) {
    const auto at = static_cast<std::size_t>(i);
    if (at >= banner.size()) return ' ';
    return banner[at] < Glyph_Codes_Count ? banner[at] : Unknown;
}

// The time text in glyph codes.
Glyph_Codes Time_Codes(const Clock_Time& time) {
    const std::string text = Time_Text(time);
    return Glyph_Codes(text.begin(), text.end());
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
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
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

Glyph_Codes Drawn_Text(std::u32string_view text, std::size_t room) {
    for (const bool whole : {true, false}) {
        Glyph_Codes drawn;
        for (const char32_t character : text) Draw_Character(character, whole, drawn);
        if (!whole || drawn.size() <= room) return drawn;
    }
    return {};
}

std::u32string Glyphless_Characters(std::u32string_view text) {
    std::u32string glyphless;
    for (const char32_t character : text) {
        if (character == '?' || glyphless.find(character) != std::u32string::npos) continue;
        Glyph_Codes drawn;
        Draw_Character(character, true, drawn);
        if (drawn.find(Unknown) != Glyph_Codes::npos) glyphless += character;
    }
    return glyphless;
}

Shown_Clock_Text Clock_Text(const Clock_Time& time) {
    const std::size_t columns = Banner_Columns();
    if (Clock_Format.empty()) return {Time_Codes(time), false};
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
           " characters; it shows '" + Glyph_Codes_Utf8(shown.Text) + "'";
}

std::vector<std::string> Clock_Text_Notes(std::string_view format_option) {
    std::vector<std::string> notes;
    if (std::string cut = Cut_Clock_Text_Note(format_option); !cut.empty()) notes.push_back(std::move(cut));
    if (Clock_Format.empty()) return notes;
    const std::u32string text = Format_Clock_Text(Clock_Format, Calendar_Time(Read_Once()), Banner_Columns());
    if (const std::u32string glyphless = Glyphless_Characters(text.substr(0, Banner_Columns())); !glyphless.empty()) {
        std::string named;
        for (const char32_t character : glyphless) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
            named += (named.empty() ? "" : ", ") + std::string(code);
            // A control or a mark would change the line; the code alone names it.
            if (character > 0x9F) named += " '" + Characters_Utf8(std::u32string(1, character)) + "'";
        }
        notes.push_back("the " + std::string(format_option) + " text has characters the font lacks, shown as '?': " +
                        named);
    }
    if (Clock_Format_Names(Clock_Format)) {
        if (const std::string locale = Uninstalled_Time_Locale(); !locale.empty())
            notes.push_back("the locale " + locale + " (LC_TIME) is not installed; the names in the " +
                            std::string(format_option) + " text are English");
    }
    return notes;
}

Glyph_Codes Compose_Banner() {
    const int look = Steady_Look != 0 ? 0 : Time_Text(Read_Once()).back() - '0';
    const Glyph_Codes& text = Remembered_Clock_Text(Read_Once()).Text;
    Glyph_Codes banner;
    if (look % 2 == 0) {
        banner = Decorated(text, u"*** ", u" ***");
        if (Steady_Look == 0) std::replace(banner.begin(), banner.end(), u':', u'-');
    } else if (look == 3 || look == 7) {
        banner = Square_Digits(Decorated(text, u" *  ", u"  * "));
    } else {
        banner = Square_Digits(Decorated(text, u" ** ", u" ** "));
    }
    if (banner.size() >= Least_Banner_Width) return banner;
    const std::size_t left = (Least_Banner_Width - banner.size()) / 2;  // the odd blank goes right
    return Glyph_Codes(left, u' ') + banner + Glyph_Codes(Least_Banner_Width - banner.size() - left, u' ');
}

Glyph_Codes Square_Digits(Glyph_Codes text) {
    for (char16_t& code : text)
        if (code >= '.' && code <= '9') code = static_cast<char16_t>(code + Square_Offset);
    return text;
}

void Dot_Matrix::Create(int last_row, int last_column) {
    Last_Row = std::max(last_row, -1);
    Last_Column = std::max(last_column, -1);
    const auto count =
        (static_cast<std::size_t>(Last_Row) + 1) * (static_cast<std::size_t>(Last_Column) + 1);
    Cells.assign(count, 0);  // keeps the old capacity, so an unchanged size never reallocates
}

void Make_Dot_Raster(const Glyph_Table& glyph, std::u16string_view banner, Dot_Matrix& raster) {
    const int width = std::max(Raster_Columns / Cell_Width, 0);
    raster.Create(Glyph_Rows, Cell_Width * width);
    for (int i = 0; i < width; ++i)
        Light_Cell(glyph[Fitted_Code(banner, i)], Cell_Width * i + 1, raster);
}
