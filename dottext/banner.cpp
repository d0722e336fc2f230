// Clock banner in its three looks and the dot raster it lights.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <string_view>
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

// The least sign's width in characters, which a one-line banner is laid out in.
std::size_t Banner_Columns() { return static_cast<std::size_t>(std::max(Raster_Columns / Cell_Width, 0)); }

// The most characters a line of the sign holds.
std::size_t Line_Room() { return std::max(Banner_Columns(), static_cast<std::size_t>(Most_Line_Characters)); }

// The lines of a text apart by "\n", at most Most_Clock_Lines of them; no
// allocation, as the dot raster is made every tick.
template <typename Char>
struct Text_Lines {
    std::array<std::basic_string_view<Char>, Most_Clock_Lines> lines;
    std::size_t count = 0;
    std::size_t size() const { return count; }
    std::basic_string_view<Char> operator[](std::size_t k) const { return lines[k]; }
    const std::basic_string_view<Char>* begin() const { return lines.data(); }
    const std::basic_string_view<Char>* end() const { return lines.data() + count; }
};
template <typename Char>
Text_Lines<Char> Lines_Of(std::basic_string_view<Char> text) {
    Text_Lines<Char> lines;
    for (std::size_t start = 0; lines.count < Most_Clock_Lines;) {
        const std::size_t end = text.find(Char('\n'), start);
        lines.lines[lines.count++] = text.substr(start, end == text.npos ? end : end - start);
        if (end == text.npos) break;
        start = end + 1;
    }
    return lines;
}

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
void Light_Cell(const std::array<std::string, Glyph_Rows>& rows, int first_row, int first_column,
                Dot_Matrix& raster) {
    for (int row = 0; row < Glyph_Rows; ++row) {
        const std::string& dots = rows[row];
        const int known = std::min(static_cast<int>(dots.size()), Glyph_Columns);
        for (int k = 0; k < known; ++k)
            raster(first_row + row, first_column + k) = dots[k] == 'X' ? 1 : 0;
    }
}

// One line of the clock text in the banner's look: its decorations, then centred.
Glyph_Codes Banner_Line(const Glyph_Codes& text, int look) {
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
    if (Clock_Format.empty()) return {Time_Codes(time), false};
    const std::size_t least = Banner_Columns(), most = Line_Room();
    const std::u32string text = Format_Clock_Text(Clock_Format, Calendar_Time(time), most);
    Shown_Clock_Text shown;
    const Text_Lines<char32_t> lines = Lines_Of(std::u32string_view(text));
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::u32string_view line = lines[k];
        Glyph_Codes drawn = Drawn_Text(line, least);
        if (drawn.size() > least) drawn = Drawn_Text(line, most);
        // Each character draws as one or more: a line one longer than the most is cut.
        if (drawn.size() > most) {
            drawn.resize(most);
            shown.Cut = true;
        }
        if (k > 0) shown.Text += u'\n';
        shown.Text += drawn;
    }
    return shown;
}

std::string Cut_Clock_Text_Note(std::string_view format_option) {
    const Shown_Clock_Text shown = Clock_Text(Read_Once());
    if (!shown.Cut) return {};
    std::string lines;
    for (const std::u16string_view line : Lines_Of(std::u16string_view(shown.Text)))
        lines += (lines.empty() ? "'" : " / '") + Glyph_Codes_Utf8(line) + "'";
    return "the " + std::string(format_option) + " text is longer than the sign's " + std::to_string(Line_Room()) +
           " characters a line; it shows " + lines;
}

std::vector<std::string> Clock_Text_Notes(std::string_view format_option) {
    std::vector<std::string> notes;
    if (std::string cut = Cut_Clock_Text_Note(format_option); !cut.empty()) notes.push_back(std::move(cut));
    if (Clock_Format.empty()) return notes;
    // Of what each line shows: characters past a line's cut are never drawn.
    const std::u32string text = Format_Clock_Text(Clock_Format, Calendar_Time(Read_Once()), Line_Room());
    std::u32string shown;
    for (const std::u32string_view line : Lines_Of(std::u32string_view(text))) shown += line.substr(0, Line_Room());
    if (const std::u32string glyphless = Glyphless_Characters(shown); !glyphless.empty()) {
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
    if (text.find(u'\n') == Glyph_Codes::npos) return Banner_Line(text, look);  // no copy of the one line each tick
    const Text_Lines<char16_t> lines = Lines_Of(std::u16string_view(text));
    Glyph_Codes banner;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k > 0) banner += u'\n';
        banner += Banner_Line(Glyph_Codes(lines[k]), look);
    }
    return banner;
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
    const std::size_t least = Banner_Columns(), most = Line_Room();
    const Text_Lines<char16_t> lines = Lines_Of(banner);
    const auto field = [&](std::u16string_view line) { return std::max(least, std::min(line.size(), most)); };
    std::size_t width = least;
    for (const std::u16string_view line : lines) width = std::max(width, field(line));
    const int count = static_cast<int>(lines.size());
    raster.Create((Glyph_Rows + 1) * count - 1, Cell_Width * static_cast<int>(width));
    for (int k = 0; k < count; ++k) {
        const std::size_t cells = field(lines[k]);
        const auto offset = static_cast<int>((width - cells) / 2);
        for (int i = 0; i < static_cast<int>(cells); ++i)
            Light_Cell(glyph[Fitted_Code(lines[k], i)], (Glyph_Rows + 1) * k + 1, Cell_Width * (offset + i) + 1, raster);
    }
}
