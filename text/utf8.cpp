// UTF-8 text and the Unicode characters it holds.
#include "text/utf8.h"

std::u32string Utf8_Characters(std::string_view utf8) {
    std::u32string characters;
    std::size_t at = 0;
    while (at < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        char32_t character = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool whole = length != 0 && at + length <= utf8.size();
        for (std::size_t i = 1; whole && i < length; ++i) {
            const auto next = static_cast<unsigned char>(utf8[at + i]);
            whole = (next & 0xC0) == 0x80;
            character = character << 6 | (next & 0x3F);
        }
        // Overlong forms and surrogates are no characters either.
        constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!whole || character < Least[length] || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
            characters += U'?';
            ++at;
            continue;
        }
        characters += character;
        at += length;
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
