// The Windows-1252 code page the program's texts are written in.
#include "text/code_page.h"

#include "text/printable.h"

namespace {

// Unicode of bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr char16_t High_Controls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

}  // namespace

char32_t Windows_1252_Unicode(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? High_Controls[byte - 0x80] : byte;
}

int Windows_1252_Byte(char32_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) return static_cast<int>(character);
    for (int i = 0; i < 32; ++i)
        if (High_Controls[i] == character) return 0x80 + i;
    return -1;
}

std::string Windows_1252_Utf8(std::string_view text) {
    std::string utf8;
    for (const char byte : text) {
        const char32_t unicode = Windows_1252_Unicode(static_cast<unsigned char>(byte));
        if (unicode < 0x80) {
            utf8 += static_cast<char>(unicode);
        } else if (unicode < 0x800) {
            utf8 += static_cast<char>(0xC0 | unicode >> 6);
            utf8 += static_cast<char>(0x80 | (unicode & 0x3F));
        } else {  // the code page's characters all lie below 0x10000
            utf8 += static_cast<char>(0xE0 | unicode >> 12);
            utf8 += static_cast<char>(0x80 | (unicode >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (unicode & 0x3F));
        }
    }
    return utf8;
}

std::string Utf8_Windows_1252(std::string_view utf8) {
    std::string bytes;
    size_t at = 0;
    while (at < utf8.size()) {
        const size_t length = Utf8_Length(utf8, at);
        if (length == 0) {  // overlong forms and surrogates are no characters either
            bytes += '?';
            ++at;
            continue;
        }
        const char32_t character = Code_Point(utf8, at, length);
        const int byte = Windows_1252_Byte(character);
        bytes += byte >= 0 ? static_cast<char>(byte) : '?';
        at += length;
    }
    return bytes;
}
