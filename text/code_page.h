// The Windows-1252 code page every text of the program is written in. No Qt.
#pragma once

#include <string>
#include <string_view>

// The Unicode character of a Windows-1252 byte; the five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the same code points.
char32_t Windows_1252_Unicode(unsigned char byte);

// The Windows-1252 byte of a Unicode character, or -1 when the code page has none.
int Windows_1252_Byte(char32_t character);

// Windows-1252 text in UTF-8, for messages.
std::string Windows_1252_Utf8(std::string_view text);

// UTF-8 text as Windows-1252 bytes: a character the code page lacks becomes "?",
// one for each character; so does each byte that is not UTF-8.
std::string Utf8_Windows_1252(std::string_view utf8);
