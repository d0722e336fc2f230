// UTF-8 text and the Unicode characters it holds.
#include "text/utf8.h"

namespace {

// Where char is signed, a byte such as 0xC3 would be negative and pass for ASCII in the range
// tests below; the cast prevents that.
unsigned char Byte(std::string_view text, size_t at) { return static_cast<unsigned char>(text[at]); }

}  // namespace

// The caller must keep at below text.size(), because the lead byte is read before any check.
size_t Utf8_Length(std::string_view text, size_t at) {
    const unsigned char lead = Byte(text, at);
    // Bytes 0x80 to 0xBF only continue a character, 0xC0 and 0xC1 could only begin overlong forms,
    // and 0xF5 upwards would pass U+10FFFF, so all of them give 0.
    const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    // Must come before the loop, which reads up to length - 1 bytes further on.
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

// Expects a nonzero length from Utf8_Length at the same position and checks nothing itself.
char32_t Code_Point(std::string_view text, size_t at, size_t length) {
    static constexpr unsigned char Lead_Bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t point = Byte(text, at) & Lead_Bits[length];
    // Each further byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    for (size_t i = 1; i < length; ++i) point = point << 6 | (Byte(text, at + i) & 0x3F);
    return point;
}

bool Is_Utf8(std::string_view text) {
    // Empty text never enters the loop and counts as UTF-8.
    for (size_t at = 0, length = 0; at < text.size(); at += length)
        if ((length = Utf8_Length(text, at)) == 0) return false;
    return true;
}

std::u32string Utf8_Characters(std::string_view utf8) {
    std::u32string characters;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t length = Utf8_Length(utf8, at);
        characters += length ? Code_Point(utf8, at, length) : U'?';
        at += length ? length : 1;
    }
    return characters;
}

void Append_Utf8(std::string& utf8, char32_t character) {
    if (character < 0x80) {
        utf8 += static_cast<char>(character);
    } else if (character < 0x800) {
        utf8 += static_cast<char>(0xC0 | character >> 6);
        utf8 += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        utf8 += static_cast<char>(0xE0 | character >> 12);
        utf8 += static_cast<char>(0x80 | (character >> 6 & 0x3F));
        utf8 += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        // U+1F600 becomes F0 9F 98 80.
        utf8 += static_cast<char>(0xF0 | character >> 18);
        utf8 += static_cast<char>(0x80 | (character >> 12 & 0x3F));
        utf8 += static_cast<char>(0x80 | (character >> 6 & 0x3F));
        utf8 += static_cast<char>(0x80 | (character & 0x3F));
    }
}

std::string Characters_Utf8(std::u32string_view characters) {
    std::string utf8;
    for (const char32_t character : characters) Append_Utf8(utf8, character);
    return utf8;
}
