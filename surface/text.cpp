// Windows-1252 byte text to Qt strings and back.
#include "surface/text.h"

namespace Surface {

namespace {

// Unicode of bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr char16_t High_Controls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// The length of the UTF-8 character starting at text[at], or 0 if none starts there.
size_t Utf8_Length(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The first byte fixes the length. 0x80 to 0xBF only continue a character, 0xC0 and 0xC1 could
    // only start overlong forms, and 0xF5 upwards would pass U+10FFFF, so these give 0.
    const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    // A character cut off by the end of the text counts as none, which also keeps the loop below
    // within bounds.
    if (length == 0 || at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
    return length;
}

}  // namespace

// Each byte becomes exactly one UTF-16 unit, so the string is sized once and left uninitialized
// until the loop fills every place.
QString From_Windows_1252(std::string_view text) {
    QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const char16_t unicode = byte >= 0x80 && byte <= 0x9F ? High_Controls[byte - 0x80] : byte;
        result[static_cast<qsizetype>(i)] = QChar(unicode);
    }
    return result;
}

// The reverse lookup: U+2022 stands at index 21 of the table and gives 0x95. U+0080 is not in the
// table, so it gives -1.
int To_Windows_1252(char16_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) return character;
    for (int i = 0; i < 32; ++i)
        if (High_Controls[i] == character) return 0x80 + i;
    return -1;
}

std::string Shown(std::string_view text) {
    std::string shown;
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const size_t length = Utf8_Length(text, at);
        // C1 controls are U+0080 to U+009F, in UTF-8 0xC2 followed by 0x80 to 0x9F; from 0xC2 0xA0
        // on, characters are kept.
        const bool control = length == 1 ? byte < 0x20 || byte == 0x7F
                                         : length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
        if (length == 0 || control) {
            constexpr char digits[] = "0123456789abcdef";
            // Only one byte is escaped before the scan resumes. For 0xC2 0x85 this writes \xc2,
            // then 0x85 starts no character and becomes \x85.
            shown += {'\\', 'x', digits[byte >> 4], digits[byte & 0xF]};
            ++at;
            continue;
        }
        shown.append(text, at, length);
        at += length;
    }
    return shown;
}

}  // namespace Surface
