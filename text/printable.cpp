// Text for lines printed to a terminal.
#include "text/printable.h"

namespace {

// The length of the UTF-8 character starting at text[at], or 0 if none starts there.
size_t Utf8_Length(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // 0x80 to 0xC1 and 0xF5 upwards start no character: continuation bytes, leads of overlong
    // forms, and leads beyond U+10FFFF.
    const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    // Keeps the loop below from reading past the end when the text stops inside a character.
    if (length == 0 || at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
    return length;
}

}  // namespace

std::string Printable(std::string_view text) {
    std::string printable;
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const size_t length = Utf8_Length(text, at);
        // A C1 control takes two bytes in UTF-8, C2 80 to C2 9F.
        const bool control = length == 1 ? byte < 0x20 || byte == 0x7F
                                         : length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
        if (length == 0 || control) {
            constexpr char digits[] = "0123456789abcdef";
            // One byte is escaped at a time: C2 9B gives \xc2, then 9B, which starts no character,
            // gives \x9b.
            printable += {'\\', 'x', digits[byte >> 4], digits[byte & 0xF]};
            ++at;
            continue;
        }
        printable.append(text, at, length);
        at += length;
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
    // A typed backslash is doubled by now, so a single one before x marks an escaped byte: a
    // newline gives \x0a.
    return '"' + Printable(escaped) + '"';
}
