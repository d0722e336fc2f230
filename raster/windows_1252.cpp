// Windows-1252 byte text to Qt strings and back.
#include "raster/windows_1252.h"

#include <QList>

namespace Raster {

namespace {

// Unicode of bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr char16_t High_Controls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

}  // namespace

QString From_Windows_1252(std::string_view text) {
    QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const char16_t unicode = byte >= 0x80 && byte <= 0x9F ? High_Controls[byte - 0x80] : byte;
        result[static_cast<qsizetype>(i)] = QChar(unicode);
    }
    return result;
}

int To_Windows_1252(char16_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) return character;
    for (int i = 0; i < 32; ++i)
        if (High_Controls[i] == character) return 0x80 + i;
    return -1;
}

std::string To_Windows_1252_Text(const QString& text) {
    std::string bytes;
    for (const uint character : text.toUcs4()) {
        const int byte = character <= 0xFFFF ? To_Windows_1252(static_cast<char16_t>(character)) : -1;
        bytes += byte >= 0 ? static_cast<char>(byte) : '?';
    }
    return bytes;
}

}  // namespace Raster
