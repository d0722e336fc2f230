// Cuts the glyph sheet into per-code row texts.
#include "dottext/dottext.h"
#include "text/code_page.h"
#include "text/utf8.h"

Glyph_Table Glyph;

namespace {

constexpr int Cell_Width = Glyph_Columns + 1;  // glyph columns and the separating blank
constexpr int Sheet_Strips = Sheet_Items / Glyph_Rows;
constexpr int Working_Code = Glyph_Codes_Count;

// Empties every slot in place; a fresh table would be an 82 KB temporary.
void Clear_Table(Glyph_Table& table) {
    for (auto& rows : table)
        for (auto& text : rows) text.clear();
}

// Joins sheet row r of every strip into the working slot: all cells in code order.
void Join_Sheet_Rows(Glyph_Table& table) {
    auto& joined = table[Working_Code];
    for (int strip = 0; strip < Sheet_Strips; ++strip)
        for (int row = 0; row < Glyph_Rows; ++row)
            joined[row] += Glyph_Sheet[Glyph_Rows * strip + row];
}

}  // namespace

void Build_Glyph_Table(Glyph_Table& table) {
    Clear_Table(table);
    Join_Sheet_Rows(table);
    const auto& joined = table[Working_Code];
    for (int code = 0; code < Working_Code; ++code)
        for (int row = 0; row < Glyph_Rows; ++row)
            table[code][row] = joined[row].substr(Cell_Width * code, Glyph_Columns);
}

std::string Glyph_Codes_Utf8(std::u16string_view codes) {
    std::string utf8;
    for (const char16_t code : codes) {
        if (code < 256)
            Append_Utf8(utf8, Windows_1252_Unicode(static_cast<unsigned char>(code)));
        else if (code - 256u < Sheet_Letters.size())
            Append_Utf8(utf8, Sheet_Letters[code - 256u]);
    }
    return utf8;
}
