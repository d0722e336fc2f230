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

// ---- Glyph sheet and glyph table ----------------------------------------

constexpr int Glyph_Rows = 7;       // dot rows per glyph, 0 = top
constexpr int Glyph_Columns = 5;    // dot columns per glyph, 0 = left
constexpr int Glyph_Codes_Count = 368;  // 0 to 255 the code page's places, 256 on Greek and Cyrillic
constexpr int Sheet_Items = Glyph_Codes_Count / 16 * Glyph_Rows;  // strips of 7 rows, one per 16 codes
constexpr int Sheet_Item_Length = 96;  // 16 cells of 5 dots and a blank

// The font as text: item n (1 to Sheet_Items) is Glyph_Sheet[n - 1]; item 7b + r + 1
// is dot row r of codes 16b to 16b + 15, one 6-character cell ("X" lit, "." dark,
// then a blank) per code.
extern const std::array<std::string_view, Sheet_Items> Glyph_Sheet;

// The letter each code from 256 on draws, in code order: Greek, then Cyrillic.
extern const std::u32string_view Sheet_Letters;

// Greek and Cyrillic letters that look as a glyph of the sheet for another letter
// does, each followed by that letter (А A, Г Γ).
extern const std::u32string_view Twin_Letters;

// Text in glyph codes, one code a character of the sign.
using Glyph_Codes = std::u16string;

// Glyph[code][row]: codes 0 to Glyph_Codes_Count - 1 hold 5-character rows of "X"
// and "."; the last slot is the build's working row and ends up holding the whole
// joined sheet row. It stays in the table because the build cuts the glyphs out of
// it there; no code reaches it.
using Glyph_Table = std::array<std::array<std::string, Glyph_Rows>, Glyph_Codes_Count + 1>;
extern Glyph_Table Glyph;

// Fills table from Glyph_Sheet (start-up, once). Any previous content is replaced.
void Build_Glyph_Table(Glyph_Table& table);

// Glyph codes as the characters they draw, in UTF-8, for messages.
std::string Glyph_Codes_Utf8(std::u16string_view codes);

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

// The text shown in the time text's place, UTF-8 with the C library's strftime
// conversions; empty: the time text "HH:MM:SS".
extern std::string Clock_Format;

// Not 0: every second takes the even seconds' look, but with the colons kept.
extern int32_t Steady_Look;

// The reading as the C library's broken-down time: the fields as read, the
// weekday, day of the year, summer time and zone as the zone's rules give them.
std::tm Calendar_Time(const Clock_Time& time);

// Text as the glyph codes that draw it: printable ASCII and the four quotation
// marks (145-148) as themselves, a Greek or Cyrillic letter as its glyph or its
// twin's, a letter without a glyph as its base letters ("AE" for Æ, "ss" for ß; but
// "A" and "s", one character each, unless the whole text so drawn fits in room
// characters), a control character as a blank, and any other character as a
// look-alike (Stand_In) or "?". Never a glyph the banner keeps for its looks
// (222-233) nor a placeholder.
Glyph_Codes Drawn_Text(std::u32string_view text, std::size_t room);

// The characters of text, each once, that draw as "?" for want of a glyph.
std::u32string Glyphless_Characters(std::u32string_view text);

// A line of the sign holds at least Raster_Columns / 6 characters, more as its
// text needs, up to this many (or the least, if that is more); a longer one is cut.
constexpr int Most_Line_Characters = 40;

// The clock text of one reading as the banner draws it (Time_Text, or the
// Drawn_Text of each line of Clock_Format's text, lines apart by "\n", at most
// Most_Clock_Lines), a line cut to the most a line holds when longer (Cut). A
// line is drawn in the fewest characters only where that lets it keep to the
// least sign or to the most a line holds.
struct Shown_Clock_Text {
    Glyph_Codes Text;
    bool Cut = false;
};
Shown_Clock_Text Clock_Text(const Clock_Time& time);

// When a line of Clock_Format's text at the clock's reading now is longer than a
// line of the sign holds: a line saying so, naming the option that gave the
// format, and what the sign shows, in UTF-8; else empty.
std::string Cut_Clock_Text_Note(std::string_view format_option);

// The lines said once at start about Clock_Format's text at the clock's reading
// now, in UTF-8: the cut (Cut_Clock_Text_Note), the characters that show as "?"
// for want of a glyph, and names left in English for an LC_TIME not installed.
std::vector<std::string> Clock_Text_Notes(std::string_view format_option);

// The banner: the look comes from a first clock reading, the text from a second
// one taken right after it. Each line of the clock text is laid out as a text of
// that one line would be, the lines apart by "\n": at least 16 characters, a
// shorter one centred in blanks; a text too long for the decorations wears them
// shorter, or none.
Glyph_Codes Compose_Banner();

// Copy of text with codes 46 to 57 ("." "/" "0"-"9") moved up by 176 to the square glyphs.
Glyph_Codes Square_Digits(Glyph_Codes text);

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

// The least sign: one line of Raster_Columns / 6 characters.
extern int32_t Raster_Rows;     // 7 once set by start-up
extern int32_t Raster_Columns;  // 108 once set by start-up; / 6 = the least sign's width in characters

// Start-up of the dot text, the same for the program, its tools and tests: the
// least dot raster's size (7 x 108 dots) and the glyph table.
void Start_Dot_Text();
// Rows 1..Last_Row by columns 1..Last_Column hold 1 (lit) or 0 (dark); row 0
// and column 0 stay 0. 7 x 108 for one line of up to 18 characters.
extern Dot_Matrix Dot_Raster;

// Lays out banner's lines (apart by "\n", at most Most_Clock_Lines) as a block:
// the block is as wide as its widest line, at least Raster_Columns / 6 characters
// and at most the most a line holds (a longer line is cut); each line's field, as
// wide as its text or as the least sign if that is more, padded on the right with
// blanks, centred in the block (the odd character goes right). Recreates raster
// as rows 0..8L-1 by columns 0..6N for L lines of N characters: each line's 7
// glyph rows, one dark row between lines, each character's 5 glyph columns lit
// as its glyph and its sixth (gap) column dark.
void Make_Dot_Raster(const Glyph_Table& glyph, std::u16string_view banner, Dot_Matrix& raster);
