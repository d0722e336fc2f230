// The glyph font, the clock banner and the dot raster.
#include <QChar>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "dottext/dottext.h"
#include "text/code_page.h"

namespace {

// The code under test keeps its state in globals that tests set directly: Read_Clock,
// Clock_Format, Steady_Look, Raster_Columns, Glyph and Dot_Raster. A test that changes one before
// calling Compose_Banner or Make_Dot_Raster is choosing that call's input, so the order of
// assignment and call matters.
class DottextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Start_Dot_Text runs ahead of the two assignments, so whatever it leaves in them, a test
        // begins with a default raster and the real clock.
        Start_Dot_Text();
        Dot_Raster = Dot_Matrix{};
        Read_Clock = Real_Local_Time;
    }
    // GoogleTest runs this even after a failed ASSERT has left the test body early, so a fake
    // clock, a format or the steady look can't leak into the next test.
    void TearDown() override {
        Read_Clock = Real_Local_Time;
        Clock_Format.clear();
        Steady_Look = 0;
    }

    // The time is captured by value, so it does not matter how often the banner code reads the
    // clock: each reading is the same.
    static void Clock_At(Clock_Time time) {
        Read_Clock = [time] { return time; };
    }

    // Gives the readings one after the other, then keeps giving the last.
    static void Clock_Readings(std::vector<Clock_Time> readings) {
        // The position lives inside the closure, which is why the lambda is mutable. With readings
        // A and B, successive calls return A, B, B and so on, as min() holds the index at the last
        // element. The list must hold at least one reading, since size() - 1 wraps round on an
        // empty one.
        Read_Clock = [readings, next = std::size_t{0}]() mutable {
            return readings[std::min(next++, readings.size() - 1)];
        };
    }

    // Counts only cells equal to 1, over the whole store including row 0 and column 0, so a dot
    // wrongly written into the border changes the total.
    static int Lit_Dots(const Dot_Matrix& raster) {
        return static_cast<int>(std::count(raster.Cells.begin(), raster.Cells.end(), 1));
    }

    // Adds up the cell values instead of counting ones. A stale value such as 7 left in a cell
    // therefore shows as a wrong sum, and row 0 is included so the top border is covered too.
    static int Lit_In_Column(const Dot_Matrix& raster, int column) {
        int lit = 0;
        for (int row = 0; row <= raster.Last_Row; ++row) lit += raster(row, column);
        return lit;
    }
};

using Rows = std::array<const char*, Glyph_Rows>;

// Bytes as glyph codes, each its own code (the code page's places).
Glyph_Codes Codes(std::string_view bytes) {
    Glyph_Codes codes;
    for (const char byte : bytes) codes += static_cast<char16_t>(static_cast<unsigned char>(byte));
    return codes;
}

// ---- Glyph table ----------------------------------------------------------

TEST_F(DottextTest, DrawnGlyphsHaveTheirRows) {
    const struct {
        Rows rows;
        int code;
    } cases[] = {
        {{".....", ".....", ".....", ".....", ".....", ".....", "....."}, 32},
        {{".....", ".....", ".....", ".....", ".....", "XX...", "XX..."}, 0},
        {{".XXX.", "X...X", "X..XX", "X.X.X", "XX..X", "X...X", ".XXX."}, 48},
        {{"XXXXX", "X...X", "X...X", "X...X", "X...X", "X...X", "XXXXX"}, 224},
        {{"..X..", "..X..", "..X..", "..X..", "..X..", "..X..", "..X.."}, 225},
        {{".....", ".....", ".....", "XXX..", ".....", ".....", "....."}, 45},
        {{".....", ".....", "..X..", ".....", "..X..", ".....", "....."}, 58},
        {{"XXXXX", "XXXXX", "XXXXX", "XXXXX", "XXXXX", "XXXXX", "XXXXX"}, 255},
        {{".....", ".....", ".....", ".....", ".....", ".....", "..X.."}, 222},
        {{".XXX.", ".X.X.", ".XXX.", ".....", ".....", ".....", "....."}, 248},
        {{"XXXXX", ".....", "XXXXX", ".....", "XXXXX", ".....", "XXXXX"}, 253},
        {{"....X", "....X", "...X.", "..X..", ".X...", "X....", "X...."}, 47},
        {{"....X", "....X", "...X.", "..X..", ".X...", "X....", "X...."}, 223},
        {{"XXXXX", "X....", "X....", "X....", "X....", "X....", "X...."}, 256},
        {{"X.X.X", "X.X.X", ".XXX.", "..X..", ".XXX.", "X.X.X", "X.X.X"}, 300},
        {{".....", ".....", ".XXX.", "....X", "XXXXX", "X...X", ".XXX."}, 363},
    };
    for (const auto& c : cases)
        for (int row = 0; row < Glyph_Rows; ++row)
            EXPECT_EQ(c.rows[row], Glyph[c.code][row]) << "code " << c.code << " row " << row;
}

TEST_F(DottextTest, ShapeSharingCodesMatchTheirModel) {
    const struct {
        int model;
        int code;
    } cases[] = {
        {0, 31},  {0, 127}, {0, 144}, {0, 149}, {0, 221}, {0, 234}, {0, 239},
        {32, 240}, {32, 247}, {32, 249}, {32, 252}, {0, 364}, {0, 367},
    };
    for (const auto& c : cases) EXPECT_EQ(Glyph[c.model], Glyph[c.code]) << "code " << c.code;
}

TEST_F(DottextTest, EveryGlyphRowIsFiveDots) {
    for (int code = 0; code < Glyph_Codes_Count; ++code)
        for (const auto& text : Glyph[code])
            EXPECT_TRUE(text.size() == 5 && text.find_first_not_of("X.") == std::string::npos)
                << "code " << code << " row \"" << text << '"';
}

TEST_F(DottextTest, WorkingRowHoldsTheJoinedSheetRow) {
    Build_Glyph_Table(Glyph);  // a second build replaces, it does not append
    for (int row = 0; row < Glyph_Rows; ++row) {
        const std::string& joined = Glyph[Glyph_Codes_Count][row];
        ASSERT_EQ(6u * Glyph_Codes_Count, joined.size()) << "row " << row;
        for (int code = 0; code < Glyph_Codes_Count; ++code)
            EXPECT_EQ(' ', joined[6 * code + 5]) << "row " << row << " code " << code;
    }
}

TEST_F(DottextTest, WritingTheTableBackGivesTheSheet) {
    // The sheet lists strips of 16 codes, each strip as seven consecutive rows. Item 50 is strip
    // 7, row 1, and so holds the second row of codes 112 to 127. Every glyph is followed by a
    // blank, the last one too, which makes 96 characters.
    for (int item = 0; item < Sheet_Items; ++item) {
        const int strip = item / Glyph_Rows;
        const int row = item % Glyph_Rows;
        std::string written;
        for (int code = 16 * strip; code < 16 * strip + 16; ++code) written += Glyph[code][row] + " ";
        EXPECT_EQ(Glyph_Sheet[item], written) << "item " << item + 1;
    }
}

// ---- Banner ---------------------------------------------------------------

// The reading is the local time of day and date in the zone TZ names: the same
// fields as the UTC calendar shifted by the zone's offset, at a second the reading
// lay between.
TEST_F(DottextTest, RealClockReadsTheLocalTimeOfTheZone) {
    const char* const kept = std::getenv("TZ");
    // Copied before the first setenv, because changing the environment may overwrite or invalidate
    // the text that getenv points to. Afterwards the pointer serves only to tell whether TZ was
    // set at all.
    const std::string old_zone = kept ? kept : "";
    // TZ (POSIX: the offset is west of Greenwich) | seconds east of UTC
    const struct {
        const char* zone;
        long east;
    } cases[] = {{"UTC0", 0}, {"XXX-05:30", 5 * 3600 + 1800}, {"XXX+11", -11 * 3600}, {"XXX-14", 14 * 3600}};
    for (const auto& c : cases) {
        setenv("TZ", c.zone, 1);
        // Makes the C library take up the new TZ value before the clock is read.
        tzset();
        // The clock may tick between the calls, so the reading is accepted if it matches any
        // second from before to after, not just one.
        const std::time_t before = std::time(nullptr);
        const Clock_Time now = Real_Local_Time();
        const std::time_t after = std::time(nullptr);
        bool matched = false;
        for (std::time_t second = before; second <= after && !matched; ++second) {
            // Shifting the second and then breaking it down as UTC gives the local calendar
            // without using the local time functions under test. With 19800 seconds east, 20:00
            // UTC becomes 01:30 on the next day, so the date has to roll over as well.
            const std::time_t shifted = second + c.east;
            std::tm utc{};
            gmtime_r(&shifted, &utc);
            matched = now.Hour == utc.tm_hour && now.Minute == utc.tm_min && now.Second == utc.tm_sec &&
                      now.Year == utc.tm_year + 1900 && now.Month == utc.tm_mon + 1 && now.Day == utc.tm_mday;
        }
        EXPECT_TRUE(matched) << c.zone << ": " << now.Year << "-" << now.Month << "-" << now.Day << " "
                             << Time_Text(now);
    }
    if (kept)
        setenv("TZ", old_zone.c_str(), 1);
    else
        unsetenv("TZ");
    // Puts the library's zone data back in step with the restored variable, for the tests that run
    // later.
    tzset();
}

TEST_F(DottextTest, TimeTextIsTwoDigitFields) {
    // The last two rows pin what happens outside the normal ranges: only two digits survive, so
    // 101 gives 01 and 200 gives 00, while -1 comes out as 99. The text thus stays eight
    // characters long.
    const struct {
        const char* text;
        Clock_Time time;
    } cases[] = {
        {"00:00:00", {0, 0, 0}},
        {"23:59:59", {23, 59, 59}},
        {"07:05:09", {7, 5, 9}},
        {"01:00:42", {101, 200, 42}},
        {"99:00:00", {-1, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, Time_Text(c.time));
}

TEST_F(DottextTest, BannerLookFollowsTheLastSecondsDigit) {
    const struct {
        const char* banner;
        Clock_Time time;
    } cases[] = {
        {"*** 12-34-50 ***", {12, 34, 50}},
        {" ** \xE1\xE2:\xE3\xE4:\xE5\xE1 ** ", {12, 34, 51}},
        {"*** 12-34-52 ***", {12, 34, 52}},
        {" *  \xE1\xE2:\xE3\xE4:\xE5\xE3  * ", {12, 34, 53}},
        {"*** 12-34-54 ***", {12, 34, 54}},
        {" ** \xE1\xE2:\xE3\xE4:\xE5\xE5 ** ", {12, 34, 55}},
        {"*** 12-34-56 ***", {12, 34, 56}},
        {" *  \xE1\xE2:\xE3\xE4:\xE5\xE7  * ", {12, 34, 57}},
        {"*** 12-34-58 ***", {12, 34, 58}},
        {" ** \xE1\xE2:\xE3\xE4:\xE5\xE9 ** ", {12, 34, 59}},
        {"*** 00-00-00 ***", {0, 0, 0}},
        {" ** \xE2\xE3:\xE5\xE9:\xE5\xE9 ** ", {23, 59, 59}},
    };
    for (const auto& c : cases) {
        Clock_At(c.time);
        EXPECT_EQ(Codes(c.banner), Compose_Banner()) << Time_Text(c.time);
    }
}

TEST_F(DottextTest, LookComesFromTheFirstReadingDigitsFromTheSecond) {
    const struct {
        const char* banner;
        Clock_Time first, second;
    } cases[] = {
        {" ** \xE1\xE2:\xE3\xE4:\xE5\xE6 ** ", {12, 34, 55}, {12, 34, 56}},
        {"*** 12-34-57 ***", {12, 34, 56}, {12, 34, 57}},
        {" *  \xE1\xE2:\xE3\xE5:\xE0\xE0  * ", {12, 34, 53}, {12, 35, 0}},
    };
    for (const auto& c : cases) {
        Clock_Readings({c.first, c.second});
        EXPECT_EQ(Codes(c.banner), Compose_Banner()) << Time_Text(c.first) << " then " << Time_Text(c.second);
    }
}

// ---- Clock formats ----------------------------------------------------------

// A formatted text takes the time text's place: the second's look as ever, then
// centred in blanks to 16 characters, the odd blank on the right. A text too long
// for the decorations wears them shorter from their outer ends, or none.
TEST_F(DottextTest, FormattedBannersKeepTheLookAndGiveWayToTheText) {
    const struct {
        const char* banner;
        const char* format;
        Clock_Time time;
    } cases[] = {
        {" *** 12-34 ***  ", "%H:%M", {12, 34, 56}},
        {" *  \xE1\xE2:\xE3\xE4 AM  * ", "%I:%M %p", {0, 34, 57}},
        {"*** 12-00 PM ***", "%I:%M %p", {12, 0, 0}},
        {"  ** \xE1\xE1 PM **   ", "%I %p", {23, 0, 1}},
        {" *  \xE1\xE4\xDF\xE1\xE2\xDF\xE2\xE6  * ", "%d/%m/%y", {12, 34, 53, 2026, 12, 14}},
        {"  *** 100% ***  ", "100%%", {0, 0, 0}},
        {"*** 12-34-56 ***", "%H:%M:%S", {12, 34, 56}},
        {"** \xE0\xE1:\xE0\xE5:\xE0\xE9 PM **", "%I:%M:%S %p", {13, 5, 9}},
        {"* Mon 14 Dec 19 *", "%a %d %b %H", {19, 0, 0, 2026, 12, 14}},
        {" Mon 14 Dec 19-06 ", "%a %d %b %H:%M", {19, 6, 38, 2026, 12, 14}},
        {" Mon \xE1\xE4 Dec \xE1\xE9:\xE0\xE6 ", "%a %d %b %H:%M", {19, 6, 37, 2026, 12, 14}},
        {" Mon 14 Dec 2026 ", "%a %d %b %Y", {12, 34, 56, 2026, 12, 14}},
        {"Monday 14 Dec 2026", "%A %e %b %Y", {12, 34, 56, 2026, 12, 14}},
        {"Tue 29 Feb 2000 00-00", "%a %d %b %Y %H:%M", {0, 0, 0, 2000, 2, 29}},
    };
    for (const auto& c : cases) {
        Clock_Format = c.format;
        Clock_At(c.time);
        EXPECT_EQ(Codes(c.banner).substr(0, 18), Compose_Banner().substr(0, 18))
            << c.format << " at " << Time_Text(c.time);
    }
}

// A line longer than the least sign widens it, drawn whole where that fits a
// line, in the fewest characters where that alone keeps it to the least sign or
// to a line; past 40 characters it is cut, and the note says what the sign shows.
TEST_F(DottextTest, LongFormattedTextsWidenTheSignToFortyCharactersALine) {
    const struct {
        const char* shown;
        bool cut;
        const char* format;
    } cases[] = {
        {"2026-12-14 12:34:56", false, "%Y-%m-%d %H:%M:%S"},
        {"Monday 14 December 2026 12:34", false, "%A %e %B %Y %H:%M"},
        {"14 Dec 2026 12:34", false, "%e %b %Y %R"},
        {"Strasse 2026-12-14", false, "Straße %F"},
        {"Strasse 2026-12-14 %", false, "Straße %F %%"},
        {"Arger AEtna 12:34:56", false, "Ärger Ætna %T"},
        {"Abler Atna A 12:34", false, "Æbler Ætna Æ %R"},
        {"Monday 14 December 2026 12:34:56 Monday", false, "%A %e %B %Y %T %A"},
        {"Monday 14 December 2026 12:34:56 Monday ", true, "%A %e %B %Y %T %A %A"},
        {"A Monday 14 December 2026 12:34:56 Monda", true, "Æ %A %e %B %Y %T %A"},
        {"14 Dec\n12:34", false, "%d %b%n%R"},
        {"12:34\nMonday 14 December 2026 12:34:56 Monday ", true, "%R\n%A %e %B %Y %T %A %A"},
        {"\n12", false, "%n%H"},
    };
    for (const auto& c : cases) {
        Clock_Format = c.format;
        const Shown_Clock_Text shown = Clock_Text({12, 34, 56, 2026, 12, 14});
        EXPECT_EQ(Codes(c.shown), shown.Text) << c.format;
        EXPECT_EQ(c.cut, shown.Cut) << c.format;
        Clock_At({12, 34, 56, 2026, 12, 14});
        std::string quoted = Glyph_Codes_Utf8(shown.Text);
        quoted.insert(0, 1, '\'').push_back('\'');
        for (std::size_t at; (at = quoted.find('\n')) != std::string::npos;) quoted.replace(at, 1, "' / '");
        EXPECT_EQ(c.cut ? "the --format text is longer than the sign's 40 characters a line; it shows " + quoted : "",
                  Cut_Clock_Text_Note("--format"))
            << c.format;
        if (!c.cut || shown.Text.find('\n') != std::string::npos) continue;
        Make_Dot_Raster(Glyph, Compose_Banner(), Dot_Raster);
        Glyph_Codes even = shown.Text;
        std::replace(even.begin(), even.end(), u':', u'-');
        Dot_Matrix whole;
        Make_Dot_Raster(Glyph, even, whole);
        EXPECT_EQ(whole.Cells, Dot_Raster.Cells) << c.format;  // no room left for a star
    }
}

// Each line of a format's text is laid out as a format of that line alone would
// be, in each look.
TEST_F(DottextTest, EachLineIsLaidOutAsAFormatOfItAlone) {
    const struct {
        const char* format;
        std::vector<const char*> lines;
    } cases[] = {
        {"%d %b%n%H:%M", {"%d %b", "%H:%M"}},
        {"%A %e %B %Y\n%T", {"%A %e %B %Y", "%T"}},
        {"%H%n%M%n%S", {"%H", "%M", "%S"}},
        {"%I:%M %p%n%A %d %B %Y %H:%M:%S", {"%I:%M %p", "%A %d %B %Y %H:%M:%S"}},
    };
    for (const auto& c : cases) {
        for (const int second : {56, 57, 55}) {
            const Clock_Time time{14, 34, second, 2026, 12, 15};
            Clock_At(time);
            Glyph_Codes alone;
            for (const char* line : c.lines) {
                Clock_Format = line;
                if (!alone.empty()) alone += u'\n';
                alone += Compose_Banner();
            }
            Clock_Format = c.format;
            EXPECT_EQ(alone, Compose_Banner()) << c.format << " at " << Time_Text(time);
        }
    }
    Clock_Format = "%H%n%n%S";  // an empty line wears the decorations alone
    Clock_At({14, 34, 56});
    EXPECT_EQ(u"   *** 14 ***   \n    ***  ***    \n   *** 56 ***   ", Compose_Banner());
}

// The banner's clock text is made again whenever what it is made from changes:
// the reading, the format or the banner's width, one after the other.
TEST_F(DottextTest, ClockTextFollowsTheReadingTheFormatAndTheWidth) {
    const struct {
        const char* banner;
        const char* format;
        int columns;
        Clock_Time time;
    } steps[] = {
        {"*** 12-34-56 ***", "", 108, {12, 34, 56}},
        {" *** 12-34 ***  ", "%H:%M", 108, {12, 34, 56}},
        {" *** 12-34 ***  ", "%H:%M", 108, {12, 34, 56}},
        {" *** 12-35 ***  ", "%H:%M", 108, {12, 35, 56}},
        {"   *** 56 ***   ", "%S", 108, {12, 35, 56}},
        {"       56       ", "%S", 18, {12, 35, 56}},
        {"    12-35-56    ", "", 18, {12, 35, 56}},
    };
    for (const auto& step : steps) {
        Clock_Format = step.format;
        Raster_Columns = step.columns;
        Clock_At(step.time);
        EXPECT_EQ(Codes(step.banner), Compose_Banner())
            << step.format << " in " << step.columns << " columns at " << Time_Text(step.time);
    }
}

// Letters without a glyph of their own draw as their base letters, as Unicode
// decomposes them; the few it does not decompose as the table below. No
// character reaches a glyph the banner keeps for its looks or the placeholder.
TEST_F(DottextTest, EveryCharacterDrawsAsAGlyphOfItsOwn) {
    const std::map<char32_t, std::string> undecomposed = {
        {U'Æ', "AE"}, {U'æ', "ae"}, {U'Œ', "OE"}, {U'œ', "oe"}, {U'ß', "ss"}, {U'Ð', "D"},
        {U'ð', "d"}, {U'Ø', "O"}, {U'ø', "o"}, {U'Þ', "TH"}, {U'þ', "th"}, {U'ƒ', "f"},
    };
    for (int code = 1; code < 256; ++code) {
        const std::string character(1, static_cast<char>(code));
        const Glyph_Codes drawn = Drawn_Text(std::u32string(1, Windows_1252_Unicode(static_cast<unsigned char>(code))), 2);
        ASSERT_FALSE(drawn.empty()) << "code " << code;
        for (const char16_t glyph : drawn) {
            EXPECT_TRUE((glyph >= 32 && glyph <= 126) || (glyph >= 145 && glyph <= 148))
                << "code " << code << " draws as " << int(glyph);
        }
        const QChar unicode(static_cast<char16_t>(Windows_1252_Unicode(static_cast<unsigned char>(code))));
        if (!unicode.isLetter() || unicode.script() != QChar::Script_Latin) {
            if (unicode.isPrint() && !unicode.isSpace()) {
                EXPECT_NE(u" ", drawn) << "code " << code << " shows nothing";
            }
            continue;
        }
        std::string base = code < 0x80 ? character : "";
        for (const QChar part : unicode.decomposition())
            if (part.unicode() < 0x80 && part.isLetter()) base += static_cast<char>(part.unicode());
        if (base.empty()) {
            const auto known = undecomposed.find(unicode.unicode());
            ASSERT_NE(undecomposed.end(), known) << "code " << code << " has no base letter to test";
            base = known->second;
        }
        EXPECT_EQ(Codes(base), drawn) << "code " << code;
        for (const char16_t c : drawn) {
            const auto& rows = Glyph[c];
            EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const std::string& row) { return row != "....."; }))
                << "code " << code << " draws blank";
        }
    }
    EXPECT_EQ(u"Strasse OEuvre", Drawn_Text(U"Straße Œuvre", 14));
    EXPECT_EQ(u"Strase Ouvre", Drawn_Text(U"Straße Œuvre", 13)) << "the pairs give way to room";
}

// The letters of a script in the blocks that hold its alphabet, as Unicode has them.
std::u32string Letters_Of(QChar::Script script, char32_t first, char32_t last) {
    std::u32string letters;
    for (char32_t character = first; character <= last; ++character) {
        const QChar letter(static_cast<char16_t>(character));
        if (letter.isLetter() && letter.script() == script) letters += character;
    }
    return letters;
}

std::array<std::string, Glyph_Rows> Glyph_Of(char32_t letter) {
    const Glyph_Codes drawn = Drawn_Text(std::u32string(1, letter), 1);
    return drawn.size() == 1 ? Glyph[drawn[0]] : std::array<std::string, Glyph_Rows>{};
}

// Every Greek and Cyrillic letter draws: a glyph of its own, or the very glyph of
// the Latin letter (or the Greek one) it looks like, or its base letter's
// (accents a capital has no room for), or a look-alike; never "?" nor a blank.
// Those of the alphabets with no twin differ from every Latin letter and from
// each other within their script.
TEST_F(DottextTest, GreekAndCyrillicLettersDrawGlyphsOfTheirOwn) {
    const std::u32string greek = Letters_Of(QChar::Script_Greek, 0x370, 0x3FF) + Letters_Of(QChar::Script_Greek, 0x1F00, 0x1FFF);
    const std::u32string cyrillic = Letters_Of(QChar::Script_Cyrillic, 0x400, 0x52F) +
                                    Letters_Of(QChar::Script_Cyrillic, 0x1C80, 0x1C8F) +
                                    Letters_Of(QChar::Script_Cyrillic, 0xA640, 0xA69F);
    ASSERT_GT(greek.size(), 300u);
    ASSERT_GT(cyrillic.size(), 350u);
    for (const std::u32string& script : {greek, cyrillic}) {
        for (const char32_t letter : script) {
            const Glyph_Codes drawn = Drawn_Text(std::u32string(1, letter), 2);
            ASSERT_FALSE(drawn.empty()) << static_cast<unsigned>(letter);
            EXPECT_EQ(Glyph_Codes::npos, drawn.find(u'?')) << static_cast<unsigned>(letter);
            for (const char16_t code : drawn)
                EXPECT_TRUE(std::any_of(Glyph[code].begin(), Glyph[code].end(), [](const std::string& row) { return row != "....."; }))
                    << static_cast<unsigned>(letter) << " draws blank";
        }
    }
    const std::u32string_view twins =
        U"ΑAΒBΕEΖZΗHΙIΚKΜMΝNΟOΡPΤTΥYΧXοoνvρpχx"
        U"АAВBЕEКKМMНHОOРPСCТTХXЅSІIЈJаaеeоoрpсcуyхxѕsіiјj"
        U"ГΓПΠФΦкκфφєε";
    for (std::size_t at = 0; at + 1 < twins.size(); at += 2)
        EXPECT_EQ(Glyph_Of(twins[at + 1]), Glyph_Of(twins[at])) << static_cast<unsigned>(twins[at]);
    std::u32string latin;
    for (char32_t letter = 'A'; letter <= 'Z'; ++letter) latin += {letter, letter + 32};
    // The letters with no twin, Greek and Cyrillic: the alphabets, their accented small letters.
    const std::u32string_view alphabets[] = {
        U"ΓΔΘΛΞΠΣΦΨΩαβγδεζηθικλμξπσςτυφψωάέήίόύώϊϋΐΰ",
        U"БДЖЗИЙЛУЦЧШЩЪЫЬЭЮЯЁЇЎЂЄЉЊЋЏҐӘбвгджзийлмнптцчшщъыьэюяёђѓїљњћќѐѝўџґә",
    };
    for (const std::u32string_view alphabet : alphabets) {
        for (const char32_t letter : alphabet) {
            for (const char32_t other : latin)
                EXPECT_NE(Glyph_Of(other), Glyph_Of(letter)) << static_cast<unsigned>(letter) << " looks Latin";
            for (const char32_t other : alphabet)
                if (other != letter) {
                    EXPECT_NE(Glyph_Of(other), Glyph_Of(letter))
                        << static_cast<unsigned>(letter) << " looks as " << static_cast<unsigned>(other);
                }
        }
    }
}

// Small letters keep to the Latin ones' rows: their body below the top two rows,
// an accent alone in the top row; a capital reaches the top row or the bottom one.
TEST_F(DottextTest, GreekAndCyrillicLettersKeepTheLatinHeights) {
    for (const char32_t letter : Sheet_Letters) {
        const auto rows = Glyph_Of(letter);
        const QChar unicode(static_cast<char16_t>(letter));
        if (unicode.isUpper()) {
            EXPECT_TRUE(rows[0] != "....." && rows[6] != ".....") << static_cast<unsigned>(letter);
            continue;
        }
        EXPECT_NE(".....", rows[2]) << static_cast<unsigned>(letter) << " starts low";
        const bool accented = unicode.decompositionTag() == QChar::Canonical;
        if (accented) {
            EXPECT_NE(".....", rows[0]) << static_cast<unsigned>(letter) << " without its accent";
        }
    }
}

// Letters Unicode decomposes draw as their base letter unless they have a glyph
// of their own: the stand-ins agree with Unicode's decompositions (where the base
// letter draws: ǯ is з, not ʒ's "?").
TEST_F(DottextTest, DecomposedLettersDrawAsTheirBase) {
    const std::pair<char32_t, char32_t> blocks[] = {{0x100, 0x24F}, {0x370, 0x52F}, {0x1E00, 0x1FFF}};
    for (const auto& [first, last] : blocks) {
        for (char32_t character = first; character <= last; ++character) {
            const QChar letter(static_cast<char16_t>(character));
            if (!letter.isLetter() || letter.decompositionTag() != QChar::Canonical) continue;
            if (Sheet_Letters.find(character) != std::u32string_view::npos) continue;
            QString base = QString(letter).normalized(QString::NormalizationForm_D);
            const auto base_letter = static_cast<char32_t>(base.at(0).unicode());
            const Glyph_Codes drawn_base = Drawn_Text(std::u32string(1, base_letter), 2);
            if (!base.at(0).isLetter() || drawn_base == u"?") continue;
            EXPECT_EQ(drawn_base, Drawn_Text(std::u32string(1, character), 2)) << static_cast<unsigned>(character);
        }
    }
    // And the letters it leaves whole, as the letters they look like.
    EXPECT_EQ(Drawn_Text(U"Lodz Oresund Dakovo Hh i Ll Tt", 40), Drawn_Text(U"Łódź Øresund Đakovo Ħħ ı Łł Ŧŧ", 40));
}

// A character left without a glyph draws as "?" and is named, once, in the order
// met; a "?" typed, a blank and what stands in are not.
TEST_F(DottextTest, CharactersWithoutAGlyphAreNamedOnce) {
    const struct {
        std::u32string_view text;
        std::u32string_view glyphless;
        std::u16string_view drawn;
    } cases[] = {
        {U"東京 12:34", U"東京", u"?? 12:34"},
        {U"京東京?", U"京東", u"????"},
        {U"Łódź Αθήνα", U"", u""},
        {U"€ \u0085\t¤", U"€\u0085¤", u"? ? ?"},
        {U"", U"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.glyphless, Glyphless_Characters(c.text)) << c.text.size();
        if (!c.drawn.empty()) {
            EXPECT_EQ(c.drawn, Drawn_Text(c.text, 20)) << c.text.size();
        }
    }
}

// At start the clock says, a line each, what shows "?" and which names stay
// English: only when the text has them.
TEST_F(DottextTest, NotesSayWhatTheSignCannotShow) {
    const char* const kept = std::getenv("LC_ALL");
    const std::string old_all = kept ? kept : "";
    const struct {
        const char* format;
        const char* all;
        std::vector<std::string> notes;
    } cases[] = {
        {"東京 %H:%M", "C", {"the --format text has characters the font lacks, shown as '?': U+6771 '東', U+4EAC '京'"}},
        {"\u00AD%H \u0085€", "C", {"the --format text has characters the font lacks, shown as '?': U+0085, U+20AC '€'"}},
        {"Łódź %H:%M", "C", {}},
        {"Αθήνα %H", "xx_YY.UTF-8", {}},
        {"%a %H", "xx_YY.UTF-8", {"the locale xx_YY.UTF-8 (LC_TIME) is not installed; the names in the --format text are English"}},
        {"%a 東", "C.UTF-8", {"the --format text has characters the font lacks, shown as '?': U+6771 '東'"}},
        {"", "xx_YY.UTF-8", {}},
    };
    Clock_At({12, 34, 56, 2026, 12, 14});
    for (const auto& c : cases) {
        setenv("LC_ALL", c.all, 1);
        Clock_Format = c.format;
        EXPECT_EQ(c.notes, Clock_Text_Notes("--format")) << c.format;
    }
    if (kept)
        setenv("LC_ALL", old_all.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

// The steady look is the even seconds' stars with the colons and round digits,
// every second: from one second to the next only the changed digits differ.
TEST_F(DottextTest, SteadyLookHoldsEverySecond) {
    Steady_Look = 1;
    for (const char* format : {"", "%I:%M:%S %p"}) {
        Clock_Format = format;
        Dot_Matrix before;
        for (int second = 50; second <= 59; ++second) {
            Clock_At({12, 34, second});
            const Glyph_Codes banner = Compose_Banner();
            EXPECT_EQ(format[0] ? u"** 12:34:" : u"*** 12:34:", banner.substr(0, format[0] ? 9 : 10)) << second;
            Make_Dot_Raster(Glyph, banner, Dot_Raster);
            if (second > 50) {
                for (int column = 1; column <= 108; ++column) {
                    const bool seconds_digit = column > (format[0] ? 60 : 66) && column <= (format[0] ? 66 : 72);
                    if (seconds_digit) continue;
                    for (int row = 1; row <= 7; ++row)
                        ASSERT_EQ(before(row, column), Dot_Raster(row, column))
                            << format << " second " << second << " column " << column;
                }
            }
            before = Dot_Raster;
        }
    }
    Steady_Look = 0;
}

TEST_F(DottextTest, SquareDigitsMovesOnlyDotSlashAndDigits) {
    const struct {
        const char* squared;
        const char* text;
    } cases[] = {
        {"\xE1\xE2:\xE3\xE4", "12:34"},
        {"\xDE", "."},
        {"\xDF", "/"},
        {"\xE0\xE9", "09"},
        {"* -:;", "* -:;"},
        {"\xE1\xFF\x80\xDE", "\xE1\xFF\x80\xDE"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Codes(c.squared), Square_Digits(Codes(c.text))) << '"' << c.text << '"';
}

// ---- Dot raster -----------------------------------------------------------

TEST_F(DottextTest, RasterHasDarkBorderGapsAndTail) {
    Dot_Raster.Create(2, 3);
    std::fill(Dot_Raster.Cells.begin(), Dot_Raster.Cells.end(), 7);
    const std::string all_lit(16, '\xFF');
    Make_Dot_Raster(Glyph, Codes(all_lit), Dot_Raster);

    ASSERT_EQ(7, Dot_Raster.Last_Row);
    ASSERT_EQ(108, Dot_Raster.Last_Column);
    ASSERT_EQ(8u * 109u, Dot_Raster.Cells.size());
    for (int column = 0; column <= 108; ++column) EXPECT_EQ(0, Dot_Raster(0, column));
    for (int column = 0; column <= 108; ++column) {
        const bool dark = column == 0 || column % 6 == 0 || column > 96;
        EXPECT_EQ(dark ? 0 : 7, Lit_In_Column(Dot_Raster, column)) << "column " << column;
    }
}

TEST_F(DottextTest, HyphenLightsThreeDotsOfRowFour) {
    Make_Dot_Raster(Glyph, u"*** 12-34-56 ***", Dot_Raster);
    for (const int first : {37, 55})  // cells of characters 7 and 10
        for (int row = 1; row <= 7; ++row)
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(row == 4 && k < 3 ? 1 : 0, Dot_Raster(row, first + k))
                    << "row " << row << " column " << first + k;
}

TEST_F(DottextTest, ClockRastersLightTheirDots) {
    // The totals are sums over glyphs. For 00:00:00, six zeros of 19 dots make 114 and two hyphens
    // of 3 make 6; the six stars supply the other 78 of the 198.
    const struct {
        int lit;
        Clock_Time time;
    } cases[] = {
        {168, {12, 34, 56}},
        {153, {12, 34, 55}},
        {119, {12, 34, 57}},
        {198, {0, 0, 0}},
        {174, {23, 59, 59}},
    };
    for (const auto& c : cases) {
        Clock_At(c.time);
        Make_Dot_Raster(Glyph, Compose_Banner(), Dot_Raster);
        EXPECT_EQ(c.lit, Lit_Dots(Dot_Raster)) << Time_Text(c.time);
        if (c.time.Second % 2 == 1) {  // the odd looks open with a blank
            for (int column = 1; column <= 6; ++column)
                EXPECT_EQ(0, Lit_In_Column(Dot_Raster, column)) << Time_Text(c.time);
        }
    }
}

TEST_F(DottextTest, BannerIsFittedToTheRasterWidth) {
    const struct {
        int lit;
        int last_column;
        int raster_columns;
        std::string banner;
    } cases[] = {
        {20 * 35, 120, 108, std::string(20, '\xFF')},
        {18 * 35, 120, 108, std::string(17, '\xFF') + "  \xFF"},
        {40 * 35, 240, 108, std::string(45, '\xFF')},
        {35, 108, 108, "\xFF"},
        {0, 108, 108, ""},
        {2 * 35, 12, 12, "\xFF\xFF"},
        {5 * 35, 30, 17, std::string(5, '\xFF')},
        {35, 6, 5, "\xFF"},
        {50 * 35, 300, 300, std::string(55, '\xFF')},
    };
    for (const auto& c : cases) {
        Raster_Columns = c.raster_columns;
        Make_Dot_Raster(Glyph, Codes(c.banner), Dot_Raster);
        EXPECT_EQ(7, Dot_Raster.Last_Row) << c.banner.size() << " characters";
        EXPECT_EQ(c.last_column, Dot_Raster.Last_Column) << c.banner.size() << " characters";
        EXPECT_EQ(c.lit, Lit_Dots(Dot_Raster)) << c.banner.size() << " characters";
    }
}

// A banner's lines stack into a block as wide as its widest line: each line's dots
// as that line alone draws them, its field centred (the odd character right),
// one dark row between lines; lines past the third are left out.
TEST_F(DottextTest, BannerLinesStackIntoABlock) {
    const struct {
        std::string banner;
        std::vector<std::string> lines;
        int characters;
        std::vector<int> offsets;  // each line's field from the block's left, in characters
    } cases[] = {
        {" *** 15 Dec *** \n *** 02-33 ***  ", {" *** 15 Dec *** ", " *** 02-33 ***  "}, 18, {0, 0}},
        {"Tuesday 15 December 2026\n*** 02-33 ***", {"Tuesday 15 December 2026", "*** 02-33 ***"}, 24, {0, 3}},
        {"ab\n\nThursday 24 December 2026 10:00 AM", {"ab", "", "Thursday 24 December 2026 10:00 AM"}, 34, {8, 8, 0}},
        {"a\nb\nc\nd", {"a", "b", "c"}, 18, {0, 0, 0}},
        {std::string(45, '#') + "\nx", {std::string(45, '#'), "x"}, 40, {0, 11}},
        {"x\n" + std::string(21, '#'), {"x", std::string(21, '#')}, 21, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.banner);
        Make_Dot_Raster(Glyph, Codes(c.banner), Dot_Raster);
        const int lines = static_cast<int>(c.lines.size());
        ASSERT_EQ(8 * lines - 1, Dot_Raster.Last_Row);
        ASSERT_EQ(6 * c.characters, Dot_Raster.Last_Column);
        for (int k = 0; k < lines; ++k) {
            Dot_Matrix alone;
            Make_Dot_Raster(Glyph, Codes(c.lines[k]), alone);
            const int shift = 6 * c.offsets[k];
            for (int row = 1; row <= 7; ++row)
                for (int column = 1; column <= Dot_Raster.Last_Column; ++column) {
                    const int own = column - shift;
                    const int expected = own >= 1 && own <= alone.Last_Column ? alone(row, own) : 0;
                    ASSERT_EQ(expected, Dot_Raster(8 * k + row, column)) << "line " << k << " row " << row << " column " << column;
                }
            for (int column = 0; k + 1 < lines && column <= Dot_Raster.Last_Column; ++column)
                ASSERT_EQ(0, Dot_Raster(8 * k + 8, column)) << "the row after line " << k;
        }
    }
}

}  // namespace
