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

// The least sign's width in characters, which a one-line banner is laid out in.
std::size_t Banner_Columns() { return static_cast<std::size_t>(std::max(Raster_Columns / Cell_Width, 0)); }

// The most characters a line of the sign holds.
std::size_t Line_Room() { return std::max(Banner_Columns(), static_cast<std::size_t>(Most_Line_Characters)); }

// The lines of a text apart by "\n", at most Most_Clock_Lines of them; no
// allocation, as the dot raster is made every tick.
struct Text_Lines {
    std::array<std::string_view, Most_Clock_Lines> lines;
    std::size_t count = 0;
    std::size_t size() const { return count; }
    std::string_view operator[](std::size_t k) const { return lines[k]; }
    const std::string_view* begin() const { return lines.data(); }
    const std::string_view* end() const { return lines.data() + count; }
};
Text_Lines Lines_Of(std::string_view text) {
    Text_Lines lines;
    for (std::size_t start = 0; lines.count < Most_Clock_Lines;) {
        const std::size_t end = text.find('\n', start);
        lines.lines[lines.count++] = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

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
std::string Banner_Line(const std::string& text, int look) {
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

std::string Drawn_Text(std::string_view text, std::size_t room) {
    for (const bool whole : {true, false}) {
        std::string drawn;
        for (const char& character : text) drawn += Drawn_Character(character, whole);
        if (!whole || drawn.size() <= room) return drawn;
    }
    return {};
}

Shown_Clock_Text Clock_Text(const Clock_Time& time) {
    if (Clock_Format.empty()) return {Time_Text(time), false};
    const std::size_t least = Banner_Columns(), most = Line_Room();
    const std::string text = Format_Clock_Text(Clock_Format, Calendar_Time(time), most);
    Shown_Clock_Text shown;
    const Text_Lines lines = Lines_Of(text);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string_view line = lines[k];
        std::string drawn = Drawn_Text(line, least);
        if (drawn.size() > least) drawn = Drawn_Text(line, most);
        // Each character draws as one or more: a line one longer than the most is cut.
        if (drawn.size() > most) {
            drawn.resize(most);
            shown.Cut = true;
        }
        if (k > 0) shown.Text += '\n';
        shown.Text += drawn;
    }
    return shown;
}

std::string Cut_Clock_Text_Note(std::string_view format_option) {
    const Shown_Clock_Text shown = Clock_Text(Read_Once());
    if (!shown.Cut) return {};
    std::string lines;
    for (const std::string_view line : Lines_Of(shown.Text))
        lines += (lines.empty() ? "'" : " / '") + Windows_1252_Utf8(line) + "'";
    return "the " + std::string(format_option) + " text is longer than the sign's " + std::to_string(Line_Room()) +
           " characters a line; it shows " + lines;
}

std::string Compose_Banner() {
    const int look = Steady_Look != 0 ? 0 : Time_Text(Read_Once()).back() - '0';
    const std::string& text = Remembered_Clock_Text(Read_Once()).Text;
    if (text.find('\n') == std::string::npos) return Banner_Line(text, look);  // no copy of the one line each tick
    const Text_Lines lines = Lines_Of(text);
    std::string banner;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k > 0) banner += '\n';
        banner += Banner_Line(std::string(lines[k]), look);
    }
    return banner;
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
    const std::size_t least = Banner_Columns(), most = Line_Room();
    const Text_Lines lines = Lines_Of(banner);
    const auto field = [&](std::string_view line) { return std::max(least, std::min(line.size(), most)); };
    std::size_t width = least;
    for (const std::string_view line : lines) width = std::max(width, field(line));
    const int count = static_cast<int>(lines.size());
    raster.Create((Glyph_Rows + 1) * count - 1, Cell_Width * static_cast<int>(width));
    for (int k = 0; k < count; ++k) {
        const std::size_t cells = field(lines[k]);
        const auto offset = static_cast<int>((width - cells) / 2);
        for (int i = 0; i < static_cast<int>(cells); ++i)
            Light_Cell(glyph[Fitted_Code(lines[k], i)], (Glyph_Rows + 1) * k + 1, Cell_Width * (offset + i) + 1, raster);
    }
}
