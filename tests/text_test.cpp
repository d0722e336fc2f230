// Text of the program's own: the Windows-1252 code page and clock formats.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <utility>

#include <cstdlib>
#include <optional>

#include "text/clock_format.h"
#include "text/code_page.h"
#include "text/printable.h"
#include "text/stand_ins.h"
#include "text/utf8.h"

namespace {

// A broken-down time of the proleptic calendar, weekday and day of the year filled in.
std::tm Calendar(int year, int month, int day, int hour, int minute, int second) {
    std::tm calendar{};
    // tm counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11.
    calendar.tm_year = year - 1900;
    calendar.tm_mon = month - 1;
    calendar.tm_mday = day;
    calendar.tm_hour = hour;
    calendar.tm_min = minute;
    calendar.tm_sec = second;
    // timegm reads the fields as UTC, so the machine's time zone cannot shift them; gmtime_r then
    // rewrites the whole struct, which sets the tm_wday and tm_yday that %A and %j need.
    const std::time_t instant = timegm(&calendar);
    gmtime_r(&instant, &calendar);
    return calendar;
}

// The C library's conversions, in the C locale (the test's, as no setlocale ran).
TEST(TextTest, ConversionsAreTheCLibrarys) {
    const std::tm time = Calendar(2026, 12, 14, 9, 5, 7);
    const struct {
        const char* text;
        const char* format;
    } cases[] = {
        {"Monday December 14", "%A %B %e"},
        {"348  9 am 09:05:07 AM", "%j %l %P %r"},
        {"09:05 09:05:07 1 51", "%R %T %u %V"},
        {"2026-12-14 12/14/26", "%F %D"},
        {"a\nb\tc", "a%nb%tc"},
        {" 9|909|002026|MONDAY", "%_k|%-I%H|%6Y|%^A"},
        {"Mon Dec 14 09:05:07 2026", "%c"},
        {"26 20 2026 50 1", "%Ey %C %G %U %w"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, Characters_Utf8(Format_Clock_Text(c.format, time))) << c.format;
    EXPECT_EQ(U"Ώρα 09:05 東京 é", Format_Clock_Text("Ώρα %R 東京 é", time)) << "the text between, character by character";
    // Each line stops once past the limit; %n still starts the next, and a fourth line is none.
    const struct {
        const char* text;
        const char* format;
        std::size_t limit;
    } limited[] = {
        {"2026-12-14 09", "%F %H:%M:%S", 11},
        {"2026-12-14 09\n09:05", "%F %H:%M:%S%n%R", 11},
        {"Monday\n\n09:05 ", "%A %B%n\n%R %F", 5},
        {"a\nb\nc", "a%nb%nc%nd", 5},
    };
    for (const auto& c : limited) EXPECT_EQ(c.text, Characters_Utf8(Format_Clock_Text(c.format, time, c.limit))) << c.format;
}

// The conversions that write names of the locale, not numbers.
TEST(TextTest, FormatsWithNamesAreKnown) {
    const struct {
        bool names;
        const char* format;
    } cases[] = {
        {true, "%a"}, {true, "%A %d"}, {true, "%H:%M %p"}, {true, "%-P"}, {true, "%^B"}, {true, "%h"},
        {true, "%c"}, {true, "%r"}, {true, "%Ob"}, {true, "%10A"},
        {false, "%H:%M:%S"}, {false, "%F %T %j"}, {false, "100%% a b c"}, {false, "%%a"}, {false, "A B p"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.names, Clock_Format_Names(c.format)) << c.format;
}

// The locale LC_TIME takes is named by LC_ALL, else LC_TIME, else LANG; one the
// machine lacks is said, C and its kin never.
TEST(TextTest, AnUninstalledTimeLocaleIsNamed) {
    const char* const variables[] = {"LC_ALL", "LC_TIME", "LANG"};
    std::optional<std::string> kept[3];
    for (int i = 0; i < 3; ++i)
        if (const char* value = std::getenv(variables[i])) kept[i] = value;
    // LC_ALL, LC_TIME, LANG | the locale said
    const struct {
        const char* values[3];
        const char* uninstalled;
    } cases[] = {
        {{"", "", ""}, ""},
        {{"C", "xx_YY.UTF-8", ""}, ""},
        {{"", "xx_YY.UTF-8", "C.UTF-8"}, "xx_YY.UTF-8"},
        {{"", "", "zz_ZZ"}, "zz_ZZ"},
        {{"", "POSIX", "zz_ZZ"}, ""},
        {{"yy_XX.UTF-8", "C", "C"}, "yy_XX.UTF-8"},
        {{"", "C.UTF-8", ""}, ""},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i) setenv(variables[i], c.values[i], 1);
        EXPECT_EQ(c.uninstalled, Uninstalled_Time_Locale()) << c.values[0] << "|" << c.values[1] << "|" << c.values[2];
    }
    for (int i = 0; i < 3; ++i) {
        if (kept[i])
            setenv(variables[i], kept[i]->c_str(), 1);
        else
            unsetenv(variables[i]);
    }
}

TEST(TextTest, OnlyConversionsOfStrftimeMakeAClockFormat) {
    for (const char* good : {"%H%I%M%S%p%d%m%y%Y%a%b%%", "HH", "a:b", "%%%%", "%k %A %n %t %Z %s %-d %_5H %Ec %Od", "a\nb%nc"})
        EXPECT_EQ("", Clock_Format_Error(good)) << good;
    const struct {
        const char* format;
        const char* says;
    } bad[] = {
        {"", "empty"},
        {"%H:%", "ends inside a conversion"},
        {"%", "ends inside a conversion"},
        {"%_0", "ends inside a conversion"},
        {"%q", "'%q' is no conversion"},
        {"%H %Ea", "'%Ea' is no conversion"},
        {"%\xE9", "followed by that character"},
        {"% H", "followed by that character"},
        {"%100Y", "'%100Y' pads wider than 99"},
        {"%99999999999999999999d", "pads wider than 99"},
        {"%H%n%M%n%S%n", "it has 4 lines, more than the sign's 3"},
        {"a\nb\nc\nd\ne", "it has 5 lines"},
    };
    for (const auto& c : bad) EXPECT_NE(std::string::npos, Clock_Format_Error(c.format).find(c.says)) << c.format;
}

// Every way UTF-8 goes wrong is one "?" a byte; what is right comes whole, to the last plane.
TEST(TextTest, Utf8IntoCharacters) {
    const std::pair<std::string, std::u32string> cases[] = {
        {"été € 中 😀", U"été € 中 😀"},
        {"", U""},
        {"a\xC3", U"a?"},
        {"\xE2\x82z", U"??z"},
        {"\xC0\xAF", U"??"},
        {"\xED\xA0\x80", U"???"},
        {"\xF4\x90\x80\x80", U"????"},
        {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"\x80x\xFF", U"?x?"},
    };
    for (const auto& [utf8, characters] : cases) {
        EXPECT_EQ(characters, Utf8_Characters(utf8)) << utf8;
        if (characters.find(U'?') == std::u32string::npos) {
            EXPECT_EQ(utf8, Characters_Utf8(characters)) << utf8;
        }
    }
}

// Letters Unicode does not decompose stand in as their look-alikes; the
// decomposed ones as their base letters, several where the letter is several.
TEST(TextTest, LettersStandInAsTheirLookAlikes) {
    const std::pair<char32_t, std::u32string_view> cases[] = {
        {U'Ł', U"L"}, {U'ł', U"l"}, {U'Ø', U"O"}, {U'ø', U"o"}, {U'Đ', U"D"}, {U'đ', U"d"},
        {U'ı', U"i"}, {U'Ħ', U"H"}, {U'ħ', U"h"}, {U'Ŧ', U"T"}, {U'ŋ', U"n"}, {U'ĸ', U"k"},
        {U'ź', U"z"}, {U'Ș', U"S"}, {U'ț', U"t"}, {U'ğ', U"g"}, {U'ệ', U"e"}, {U'Ǣ', U"Æ"},
        {U'Æ', U"AE"}, {U'ǅ', U"Dz"}, {U'ĳ', U"ij"}, {U'ſ', U"s"}, {U'ẞ', U"SS"}, {U'ß', U"ss"},
        {U'Ά', U"Α"}, {U'ΐ', U"ι"}, {U'ᾷ', U"α"}, {U'ϐ', U"β"}, {U'Ϊ', U"Ι"},
        {U'Й', U"И"}, {U'Ѐ', U"Е"}, {U'ӑ', U"а"}, {U'Ғ', U"Г"}, {U'Ӛ', U"Ә"}, {U'Ə', U"Ә"},
        {U'…', U"..."}, {U'™', U"TM"}, {U'\u00A0', U" "}, {U'ʼ', U"'"}, {U'\u202F', U" "}, {U'‑', U"-"},
        {U'−', U"-"}, {U'\u037E', U";"},
        {U'東', U""}, {U'€', U""}, {U'\u0085', U""}, {U'A', U""}, {U'Ⴀ', U""},
    };
    for (const auto& [character, stand_in] : cases)
        EXPECT_EQ(stand_in, Stand_In(character)) << static_cast<unsigned>(character);
}

TEST(TextTest, CodePageTextInUtf8) {
    EXPECT_EQ("Zürich “€” at 12:34", Windows_1252_Utf8("Z\xFCrich \x93\x80\x94 at 12:34"));
    EXPECT_EQ("", Windows_1252_Utf8(""));
}

// A character the code page lacks is one "?", whatever its length in UTF-8; so is a
// byte that starts no character, and each byte of a broken one.
TEST(TextTest, Utf8ToTheCodePage) {
    const std::pair<std::string, std::string> cases[] = {
        {"été € 中 😀 \xFF", "\xE9t\xE9 \x80 ? ? ?"},
        {"Zürich “€”", "Z\xFCrich \x93\x80\x94"},
        {"", ""},
        {"a\xC3", "a?"},                  // cut short at the end
        {"\xE2\x82z", "??z"},            // cut short before another
        {"\xC0\xAF", "??"},              // an overlong '/'
        {"\xED\xA0\x80", "???"},        // a surrogate
        {"\xF4\x90\x80\x80", "????"},  // past U+10FFFF
        {"\x80x", "?x"},
    };
    for (const auto& [utf8, bytes] : cases) EXPECT_EQ(bytes, Utf8_Windows_1252(utf8)) << utf8;
    // Every character of the code page comes back as its byte.
    for (int byte = 1; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(one, Utf8_Windows_1252(Windows_1252_Utf8(one))) << byte;
    }
}

// Echoed text cannot drive a terminal or turn a line round, however it is spelt,
// and only UTF-8 in its one form counts as text.
TEST(TextTest, PrintableEscapesWhatDrivesATerminal) {
    const struct {
        std::string text, printable;
        bool utf8;
    } cases[] = {
        {"plain été 中 😀", "plain été 中 😀", true},
        {"\x1b[31mRED", "\\x1b[31mRED", true},
        {"a\x7f" "b", "a\\x7fb", true},
        {"\xc2\x9b" "31m", "\\xc2\\x9b31m", true},             // C1 CSI
        {"\xc2\xa0", "\xc2\xa0", true},                        // no-break space, the first past C1
        {"\xe0\x82\x9b[31m", "\\xe0\\x82\\x9b[31m", false},    // an overlong C1 CSI
        {"\xc1\xbf", "\\xc1\\xbf", false},                     // an overlong DEL
        {"\xf0\x80\x80\xaf", "\\xf0\\x80\\x80\\xaf", false},   // an overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80", false},            // a surrogate
        {"\xed\x9f\xbf", "\xed\x9f\xbf", true},                // U+D7FF, just below them
        {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf", true},        // U+10FFFF
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", false},   // past it
        {"\xe2\x80\xae" "evil", "\\xe2\\x80\\xaeevil", true},  // right-to-left override
        {"\xe2\x80\xaa\xe2\x80\xac", "\\xe2\\x80\\xaa\\xe2\\x80\\xac", true},  // embedding, pop
        {"\xe2\x81\xa6x\xe2\x81\xa9", "\\xe2\\x81\\xa6x\\xe2\\x81\\xa9", true},  // isolate, pop
        {"\xe2\x80\x8f\xe2\x81\xaa", "\xe2\x80\x8f\xe2\x81\xaa", true},  // a mark and U+206A stay
        {"cut \xe2\x82", "cut \\xe2\\x82", false},
        {"\xff", "\\xff", false},
    };
    for (const auto& [text, printable, utf8] : cases) {
        EXPECT_EQ(printable, Printable(text)) << printable;
        EXPECT_EQ(utf8, Is_Utf8(text)) << printable;
    }
    EXPECT_EQ("\"a \\\"b\\\" \\\\ \\x1b\"", Quoted("a \"b\" \\ \x1b"));
}

}  // namespace
