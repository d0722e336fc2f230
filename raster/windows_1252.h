// Windows-1252 byte text to Qt strings and back.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace Raster {

// Each byte becomes its Windows-1252 character; the five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the same code points.
QString From_Windows_1252(std::string_view text);

// The Windows-1252 byte of a character, or -1 when the code page has none.
int To_Windows_1252(char16_t character);

// Text as Windows-1252 bytes: a character the code page has not becomes "?",
// one for each character (a pair of surrogates is one).
std::string To_Windows_1252_Text(const QString& text);

}  // namespace Raster
