// UTF-8 text and the Unicode characters it holds: the program's one decoder. No Qt.
#pragma once

#include <string>
#include <string_view>

// The characters of UTF-8 text, each byte that is not UTF-8 (cut short, overlong,
// a surrogate, past U+10FFFF) as one "?".
std::u32string Utf8_Characters(std::string_view utf8);

// One character appended to utf8 in UTF-8.
void Append_Utf8(std::string& utf8, char32_t character);

// Characters as UTF-8 text.
std::string Characters_Utf8(std::u32string_view characters);
