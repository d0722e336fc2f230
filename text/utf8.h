// UTF-8 text and the Unicode characters it holds: the program's one decoder. No Qt.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The length of the UTF-8 character starting at text[at], or 0 if none starts
// there (a byte that is not UTF-8: cut short, overlong, a surrogate, past
// U+10FFFF); Code_Point is the character of that length.
size_t Utf8_Length(std::string_view text, size_t at);
char32_t Code_Point(std::string_view text, size_t at, size_t length);

// Whether the text is UTF-8 throughout.
bool Is_Utf8(std::string_view text);

// The characters of UTF-8 text, each byte that is not UTF-8 (cut short, overlong,
// a surrogate, past U+10FFFF) as one "?".
std::u32string Utf8_Characters(std::string_view utf8);

// One character appended to utf8 in UTF-8.
void Append_Utf8(std::string& utf8, char32_t character);

// Characters as UTF-8 text.
std::string Characters_Utf8(std::u32string_view characters);
