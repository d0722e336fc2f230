// Dot-matrix text: the 5x7 glyph font, the clock banner and the dot raster it lights.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text/clock_format.h"
#include "text/code_page.h"

// ---- Glyph sheet and glyph table ----------------------------------------

constexpr int Glyph_Rows = 7;       // dot rows per glyph, 0 = top
constexpr int Glyph_Columns = 5;    // dot columns per glyph, 0 = left
constexpr int Sheet_Items = 112;    // 16 strips of 7 rows, one strip per 16 codes
constexpr int Sheet_Item_Length = 96;  // 16 cells of 5 dots and a blank

// The font as text: item n (1 to 112) is Glyph_Sheet[n - 1]; item 7b + r + 1 is
// dot row r of codes 16b to 16b + 15, one 6-character cell ("X" lit, "." dark,
// then a blank) per code.
extern const std::array<std::string_view, Sheet_Items> Glyph_Sheet;

// Glyph[code][row]: codes 0 to 255 hold 5-character rows of "X" and "."; code 256
// is the build's working row and ends up holding the whole joined sheet row. It
// stays in the table because the build cuts the glyphs out of it there; no code
// reaches it, since character codes stop at 255.
using Glyph_Table = std::array<std::array<std::string, Glyph_Rows>, 257>;
extern Glyph_Table Glyph;

// Fills table from Glyph_Sheet (start-up, once). Any previous content is replaced.
void Build_Glyph_Table(Glyph_Table& table);

// ---- Clock banner and dot raster ------------------------------------------

// Hour 0-23, minute 0-59, second 0-59 of the local time of day, and the date
// (year, month 1-12, day 1-31), which only a clock format shows.
struct Clock_Time {
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Year = 1970;
    int Month = 1;
    int Day = 1;
    int Dst = -1;  // 1 summer time, 0 not, -1 as the zone's rules have it for that day and hour

    bool operator==(const Clock_Time&) const = default;
};

// The one clock every banner reads; Real_Local_Time unless replaced (tests, dotclock-snap).
extern std::function<Clock_Time()> Read_Clock;
Clock_Time Real_Local_Time();
// The local time of day at real_ms, milliseconds of the real clock since 1970.
Clock_Time Local_Time_At(int64_t real_ms);

// "HH:MM:SS" of one clock reading; fields outside 0-99 are reduced modulo 100.
std::string Time_Text(Clock_Time time);

// The text shown in the time text's place, Windows-1252 bytes with the C library's
// strftime conversions; empty: the time text "HH:MM:SS".
extern std::string Clock_Format;

// Not 0: every second takes the even seconds' look, but with the colons kept.
extern int32_t Steady_Look;

// The reading as the C library's broken-down time: the fields as read, the
// weekday, day of the year, summer time and zone as the zone's rules give them.
std::tm Calendar_Time(const Clock_Time& time);

// Windows-1252 text as the glyph codes that draw it: printable ASCII and the
// four quotation marks (145-148) as themselves, a letter without a glyph as its
// base letters ("AE" for code 198, "ss" for 223; but "A" and "s", one character
// each, unless the whole text so drawn fits in room characters), a control
// character as a blank, and any other character as a look-alike or "?". Never a
// glyph the banner keeps for its looks (222-233) nor a placeholder.
std::string Drawn_Text(std::string_view text, std::size_t room);

// The clock text of one reading as the banner draws it (Time_Text, or the
// Drawn_Text of Clock_Format's text), cut to the banner's Raster_Columns / 6
// characters when longer (Cut).
struct Shown_Clock_Text {
    std::string Text;
    bool Cut = false;
};
Shown_Clock_Text Clock_Text(const Clock_Time& time);

// When Clock_Format's text at the clock's reading now is longer than the banner:
// a line saying so, naming the option that gave the format, and what the sign
// shows, in UTF-8; else empty.
std::string Cut_Clock_Text_Note(std::string_view format_option);

// The banner: the look comes from a first clock reading, the text from a second
// one taken right after it; at least 16 characters, a shorter one centred in
// blanks. A clock text too long for the decorations wears them shorter, or none.
std::string Compose_Banner();

// Copy of text with codes 46 to 57 ("." "/" "0"-"9") moved up by 176 to the square glyphs.
std::string Square_Digits(std::string text);

// Dot matrix indexed [row][column], subscripts 0 to Last_Row and 0 to Last_Column.
struct Dot_Matrix {
    int Last_Row = -1;     // -1: not created yet
    int Last_Column = -1;
    std::vector<int32_t> Cells;  // row-major, (Last_Row + 1) * (Last_Column + 1)

    // Recreates the matrix with the given highest subscripts, every cell 0.
    void Create(int last_row, int last_column);
    int32_t& operator()(int row, int column) { return Cells[row * (Last_Column + 1) + column]; }
    int32_t operator()(int row, int column) const { return Cells[row * (Last_Column + 1) + column]; }
};

extern int32_t Raster_Rows;     // 7 once set by start-up
extern int32_t Raster_Columns;  // 108 once set by start-up; / 6 = banner width in characters

// Start-up of the dot text, the same for the program, its tools and tests: the
// dot raster's size (7 x 108 dots) and the glyph table.
void Start_Dot_Text();
// Rows 1..7 by columns 1..108 hold 1 (lit) or 0 (dark); row 0 and column 0 stay 0.
extern Dot_Matrix Dot_Raster;

// Fits banner to Raster_Columns / 6 characters (cut or padded with blanks) and
// recreates raster as rows 0..7 by columns 0..6N, lighting each character's
// 5 glyph columns and leaving its sixth (gap) column dark.
void Make_Dot_Raster(const Glyph_Table& glyph, std::string_view banner, Dot_Matrix& raster);
