// Text for lines printed to a terminal.
#include "text/printable.h"

#include "text/utf8.h"

namespace {

unsigned char Byte(std::string_view text, size_t at) { return static_cast<unsigned char>(text[at]); }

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

std::string Quoted(std::string_view text) {
    std::string escaped;
    for (const char c : text) {  // before the \xHH, which must stay apart from a backslash typed
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    // A typed backslash is doubled by now, so a single one before x marks an escaped byte: a
    // newline gives \x0a.
    return '"' + Printable(escaped) + '"';
}
