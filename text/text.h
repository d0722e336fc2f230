// Text of the program's own, with no Qt: the Windows-1252 code page its texts
// are written in, and clock text formatted by the C library's strftime.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

// ---- Windows-1252 ---------------------------------------------------------

// The Unicode character of a Windows-1252 byte; the five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the same code points.
char32_t Windows_1252_Unicode(unsigned char byte);

// The Windows-1252 byte of a Unicode character, or -1 when the code page has none.
int Windows_1252_Byte(char32_t character);

// Windows-1252 text in UTF-8, for messages.
std::string Windows_1252_Utf8(std::string_view text);

// ---- Clock formats ----------------------------------------------------------

// Why format (Windows-1252) cannot be a clock format, in a few words; empty when
// it can. A conversion is "%", GNU flags (_ - 0 ^ #), a width up to 99, E or O,
// and a letter the C library's strftime knows.
std::string Clock_Format_Error(std::string_view format);

// The text of a (good) clock format at one broken-down time, in the user's
// LC_TIME and as Windows-1252 ("?" for a character beyond it). Stops once the
// text is longer than limit: what follows could not be shown.
std::string Format_Clock_Text(std::string_view format, const std::tm& calendar,
                              std::size_t limit = std::string_view::npos);
