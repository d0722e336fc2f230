// Text for lines printed to a terminal.
#include "text/printable.h"

namespace {

unsigned char Byte(std::string_view text, size_t at) { return static_cast<unsigned char>(text[at]); }

}  // namespace

size_t Utf8_Length(std::string_view text, size_t at) {
    const unsigned char lead = Byte(text, at);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i)
        if ((Byte(text, at + i) & 0xC0) != 0x80) return 0;
    // The second byte's range where the lead alone allows a longer form, a surrogate or too high a code point.
    const unsigned char second = length > 1 ? Byte(text, at + 1) : 0x80;
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

char32_t Code_Point(std::string_view text, size_t at, size_t length) {
    static constexpr unsigned char Lead_Bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t point = Byte(text, at) & Lead_Bits[length];
    for (size_t i = 1; i < length; ++i) point = point << 6 | (Byte(text, at + i) & 0x3F);
    return point;
}

namespace {

// Characters that drive a terminal or turn the text round: C0, DEL, C1, and the
// bidirectional embeddings, overrides and isolates.
bool Drives_Terminal(char32_t point) {
    return point < 0x20 || (point >= 0x7F && point < 0xA0) || (point >= 0x202A && point <= 0x202E) ||
           (point >= 0x2066 && point <= 0x2069);
}

}  // namespace

std::string Printable(std::string_view text) {
    std::string printable;
    constexpr char digits[] = "0123456789abcdef";
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8_Length(text, at);
        // A character escaped goes as all its bytes; a byte that starts none, alone.
        const size_t escaped = length == 0 ? 1 : Drives_Terminal(Code_Point(text, at, length)) ? length : 0;
        for (size_t i = 0; i < escaped; ++i) {
            const unsigned char byte = Byte(text, at + i);
            printable += {'\\', 'x', digits[byte >> 4], digits[byte & 0xF]};
        }
        if (escaped == 0) printable.append(text, at, length);
        at += escaped ? escaped : length;
    }
    return printable;
}

bool Is_Utf8(std::string_view text) {
    for (size_t at = 0, length = 0; at < text.size(); at += length)
        if ((length = Utf8_Length(text, at)) == 0) return false;
    return true;
}

std::string Quoted(std::string_view text) {
    std::string escaped;
    for (const char c : text) {  // before the \xHH, which must stay apart from a backslash typed
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return '"' + Printable(escaped) + '"';
}
