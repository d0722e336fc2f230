// Text of the program's own: the Windows-1252 code page and clock formats.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <utility>

#include "text/clock_format.h"
#include "text/code_page.h"

namespace {

// A broken-down time of the proleptic calendar, weekday and day of the year filled in.
std::tm Calendar(int year, int month, int day, int hour, int minute, int second) {
    std::tm calendar{};
    calendar.tm_year = year - 1900;
    calendar.tm_mon = month - 1;
    calendar.tm_mday = day;
    calendar.tm_hour = hour;
    calendar.tm_min = minute;
    calendar.tm_sec = second;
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
    for (const auto& c : cases) EXPECT_EQ(c.text, Format_Clock_Text(c.format, time)) << c.format;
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
    for (const auto& c : limited) EXPECT_EQ(c.text, Format_Clock_Text(c.format, time, c.limit)) << c.format;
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

}  // namespace
