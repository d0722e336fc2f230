// Windows-1252 byte text to Qt strings and back.
#include "raster/windows_1252.h"

#include <QList>

#include "text/code_page.h"

namespace Raster {

QString From_Windows_1252(std::string_view text) {
    // One UTF-16 unit per byte; it can start uninitialized because the loop writes every position.
    QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    for (size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, byte 0xF9 would arrive as -7; the cast keeps it 249.
        const char32_t unicode = Windows_1252_Unicode(static_cast<unsigned char>(text[i]));
        result[static_cast<qsizetype>(i)] = QChar(static_cast<char16_t>(unicode));
    }
    return result;
}

int To_Windows_1252(char16_t character) { return Windows_1252_Byte(character); }

std::string To_Windows_1252_Text(const QString& text) {
    std::string bytes;
    // Looping over UTF-16 units instead would turn U+1F600 into two question marks.
    for (const uint character : text.toUcs4()) {
        const int byte = Windows_1252_Byte(character);
        bytes += byte >= 0 ? static_cast<char>(byte) : '?';
    }
    return bytes;
}

}  // namespace Raster
