// Counts: durations and deadlines as typed, the value through pauses, restarts,
// suspends and clock steps, the text on the sign, the breath at zero.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "count/count.h"

namespace {

// Milliseconds throughout, in 64 bits: the products below take that width from these constants,
// and 9999 * D, about 8.6e11, would not fit in 32.
constexpr int64_t S = 1000, M = 60 * S, H = 60 * M, D = 24 * H;

// Units may each appear once, from larger to smaller, and a bare number means seconds. With
// colons, two fields are minutes and seconds and three start with hours; only the first field may
// pass 59, so "90:00" is 90 minutes but "1:60:00" is refused.
TEST(CountTest, DurationsAsTyped) {
    const struct {
        int64_t ms;
        const char* text;
    } good[] = {
        {90 * S, "90"},           {90 * S, "90s"},          {25 * M, "25m"},
        {H + 30 * M, "1h30m"},    {H + 30 * M + 5 * S, "1h30m5s"}, {2 * D + 4 * H, "2d4h"},
        {H + 30 * M, "1:30:00"},  {25 * M, "25:00"},        {5 * S, "0:05"},
        {90 * M, "90:00"},        {100 * H, "100:00:00"},   {9999 * D, "9999d"},
        {3 * S, "3s"},            {H, "60m"},
    };
    for (const auto& c : good) {
        std::string why;
        // Comparing whole optionals makes a refused text a plain failure, with no dereference of
        // an empty result.
        EXPECT_EQ(std::optional<int64_t>(c.ms), Read_Duration(c.text, why)) << c.text;
    }
    // Here `why` is a fragment the message has to contain, which tells three refusals apart:
    // malformed, zero and too long. The limit itself is allowed, so 9999d passes above while
    // 240000:00:00, exactly 10000 days, fails. The 23-digit count is beyond 64 bits and has to be
    // reported as too long, not wrapped into range.
    const struct {
        const char* why;
        const char* text;
    } bad[] = {
        {"such as", "-5m"},     {"such as", "25x"},   {"such as", "99:99"},  {"such as", ""},
        {"such as", "1h1h"},    {"such as", "30m1h"}, {"such as", "1h30"},   {"such as", "1:5"},
        {"such as", "1:30:"},   {"such as", "5 m"},   {"such as", " 5m"},    {"such as", "1:60:00"},
        {"such as", "m"},       {"such as", "1.5h"},  {"such as", "1:00:00:00"},
        {"above zero", "0"},    {"above zero", "0:00"}, {"above zero", "0h0m"},
        {"at most 9999 days", "10000d"}, {"at most 9999 days", "99999999999999999999999s"},
        {"at most 9999 days", "240000:00:00"},
    };
    for (const auto& c : bad) {
        std::string why;
        EXPECT_EQ(std::nullopt, Read_Duration(c.text, why)) << c.text;
        EXPECT_NE(std::string::npos, why.find(c.why)) << c.text << ": " << why;
    }
}

// Central European time with its summer time, without the time-zone database.
class DeadlineTest : public testing::Test {
protected:
    // The rule string puts winter time one hour east of UTC and moves to summer time on the last
    // Sunday of March, the 28th in 2027. tzset makes the C library take up the changed variable.
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        had_zone_ = zone != nullptr;
        // Copied because the pointer from getenv may no longer hold the old text once setenv has
        // replaced it.
        if (zone) old_zone_ = zone;
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override {
        // An unset TZ and an empty one mean different zones to the C library, so the flag decides
        // between restoring and removing.
        if (had_zone_) setenv("TZ", old_zone_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    // Milliseconds of a UTC moment.
    static int64_t Utc(int year, int month, int day, int hour, int minute, int second = 0) {
        // Starting from zeroes leaves no field undefined; tm counts years from 1900 and months
        // from 0.
        std::tm calendar{};
        calendar.tm_year = year - 1900;
        calendar.tm_mon = month - 1;
        calendar.tm_mday = day;
        calendar.tm_hour = hour;
        calendar.tm_min = minute;
        calendar.tm_sec = second;
        // timegm ignores TZ, so expected moments do not pass through the zone conversion being
        // tested.
        return static_cast<int64_t>(timegm(&calendar)) * S;
    }

private:
    bool had_zone_ = false;
    std::string old_zone_;
};

// The summer-time case shows that tomorrow is a calendar day, not 24 hours: 03:30 on 28 March is
// 01:30 UTC, while 24 hours after 03:30 on the 27th would be 02:30 UTC.
TEST_F(DeadlineTest, ClockTimesAreTheNextSuchLocalTime) {
    // The extra 250 ms puts 10:00:00 just in the past, so "10:00" must roll to the next day while
    // "10:00:01" is still today.
    const int64_t morning = Utc(2027, 1, 3, 9, 0) + 250;  // 10:00:00.25 local
    const int64_t late = Utc(2027, 1, 3, 22, 59, 30);     // 23:59:30 local
    const struct {
        int64_t deadline;
        int64_t now;
        const char* text;
    } cases[] = {
        {Utc(2027, 1, 3, 13, 30), morning, "14:30"},
        {Utc(2027, 1, 3, 13, 30, 15), morning, "14:30:15"},
        {Utc(2027, 1, 4, 8, 59), morning, "09:59"},      // passed today: tomorrow
        {Utc(2027, 1, 4, 9, 0), morning, "10:00"},       // a quarter second ago: tomorrow
        {Utc(2027, 1, 3, 9, 0, 1), morning, "10:00:01"},
        {Utc(2027, 1, 3, 23, 0, 10), late, "00:00:10"},  // across midnight
        {Utc(2027, 1, 3, 22, 59, 45), late, "23:59:45"},
        {Utc(2027, 1, 31, 23, 0), Utc(2027, 1, 31, 22, 30), "00:00"},  // into February
        {Utc(2027, 3, 28, 1, 30), Utc(2027, 3, 27, 12, 0), "03:30"},  // tomorrow in summer time
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(std::optional<int64_t>(c.deadline), Read_Deadline(c.text, c.now, why)) << c.text;
    }
}

TEST_F(DeadlineTest, DatedDeadlinesInTheLocalZoneOrTheirOwn) {
    // Several deadlines below lie before this moment and are still expected as written: unlike a
    // bare clock time, a dated one never rolls forward. An offset is subtracted, so midnight at
    // -0530 is 05:30 UTC.
    const int64_t now = Utc(2027, 1, 3, 9, 0);
    const struct {
        int64_t deadline;
        const char* text;
    } cases[] = {
        {Utc(2026, 12, 31, 23, 0), "2027-01-01 00:00"},
        {Utc(2026, 12, 31, 23, 0, 30), "2027-01-01 00:00:30"},
        {Utc(2026, 12, 31, 23, 0), "2027-01-01T00:00"},
        {Utc(2027, 7, 1, 10, 0), "2027-07-01 12:00"},  // summer time
        {Utc(2028, 1, 1, 0, 0), "2028-01-01T00:00:00Z"},
        {Utc(2026, 12, 31, 23, 0), "2027-01-01T00:00:00+01:00"},
        {Utc(2027, 1, 1, 5, 30), "2027-01-01T00:00:00-0530"},
        {Utc(2027, 1, 1, 9, 0), "2027-01-01T00:00-09"},
        {Utc(2028, 2, 28, 23, 0), "2028-02-29 00:00"},  // a leap day
        {Utc(1999, 12, 31, 23, 0), "2000-01-01 00:00"},  // long past: counts up from it
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(std::optional<int64_t>(c.deadline), Read_Deadline(c.text, now, why)) << c.text;
    }
    // Dates must exist as typed: mktime would quietly turn 30 February into 2 March. Fields need
    // their full digits, and nothing may follow the text, not even a blank.
    for (const char* bad : {"2027-02-30 00:00", "2027-13-01 00:00", "2027-00-10 00:00", "2027-01-32 00:00",
                            "24:00", "14:60", "14:30:60", "14:30:15:00", "", "tomorrow", "1430", "4:30",
                            "2027-01-01", "2027-01-01 00:00+25:00", "2027-01-01T00:00+01:0", "2027-1-01 00:00",
                            "0000-01-01 00:00", "2027-01-01 00:00 ", "2027-01-01X00:00"}) {
        std::string why;
        EXPECT_EQ(std::nullopt, Read_Deadline(bad, now, why)) << bad;
        EXPECT_NE(std::string::npos, why.find("wants a time such as")) << bad;
    }
}

// Rounding up on both sides of zero gives "00:00" a full second, from 0 to -999 ms, and "+00:01"
// begins at -1000. Stopwatches round down instead. INT64_MIN is there because its negation does
// not fit in 64 bits.
TEST(CountTest, TheSignShowsTheTimeLeftRoundedUpThenTheTimeSince) {
    const struct {
        const char* text;
        Count_Kind kind;
        int64_t value;
    } cases[] = {
        {"00:03", Count_Kind::Countdown, 3 * S},   {"00:03", Count_Kind::Countdown, 2 * S + 1},
        {"00:02", Count_Kind::Countdown, 2 * S},   {"00:01", Count_Kind::Countdown, 1},
        {"00:00", Count_Kind::Countdown, 0},       {"00:00", Count_Kind::Countdown, -999},
        {"+00:01", Count_Kind::Countdown, -S},     {"+01:01", Count_Kind::Countdown, -61 * S},
        {"59:59", Count_Kind::Countdown, H - S},   {"1:00:00", Count_Kind::Countdown, H - S + 1},
        {"1:00:00", Count_Kind::Countdown, H},     {"23:59:59", Count_Kind::Countdown, D - S},
        {"1:00:00:00", Count_Kind::Until, D},      {"1:01:01:01", Count_Kind::Until, D + H + M + S},
        {"365:00:00:00", Count_Kind::Until, 365 * D},
        {"+59:59", Count_Kind::Until, -(H - 1)},   {"+1:00:00", Count_Kind::Until, -H},
        {"+2:00:00:00", Count_Kind::Until, -2 * D},
        {"00:00", Count_Kind::Stopwatch, 0},       {"00:00", Count_Kind::Stopwatch, 999},
        {"00:01", Count_Kind::Stopwatch, S},       {"59:59", Count_Kind::Stopwatch, H - 1},
        {"1:00:00", Count_Kind::Stopwatch, H},     {"1:00:00:00", Count_Kind::Stopwatch, D},
        {"00:00", Count_Kind::Stopwatch, -5 * S},  // a boot clock cannot go back; were it to
        {"+106751991167:07:12:55", Count_Kind::Until, INT64_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, Count_Text(c.kind, c.value)) << c.value;
}

// Each clock pair is boot time, then real time. Start_Count takes a length for a countdown and a
// real-clock moment for a deadline.
TEST(CountTest, PausesRestartsSuspendsAndClockSteps) {
    // A countdown of 5 s started at boot 1 s; the real clock is stepped by an hour on the way.
    Count_State count = Start_Count(Count_Kind::Countdown, 5 * S, 0, {1 * S, 100 * S});
    // Two seconds of boot time have gone, leaving 3 of 5; the extra hour on the real clock must
    // not matter.
    EXPECT_EQ(3 * S, Count_Value(count, {3 * S, 102 * S + H}));
    Toggle_Count_Pause(count, {3 * S, 102 * S});
    EXPECT_EQ("paused", Count_State_Name(count, {9 * S, 0}));
    EXPECT_EQ(3 * S, Count_Value(count, {9 * S, 0}));  // held while paused
    Toggle_Count_Pause(count, {10 * S, 0});
    // Boot time is 10 s past the start, less the 7 s pause from 3 to 10: 3 s used, 2 left.
    EXPECT_EQ(2 * S, Count_Value(count, {11 * S, 0}));
    EXPECT_EQ(-1 * S, Count_Value(count, {14 * S, 0}));  // a suspend of 3 s counts
    EXPECT_TRUE(Count_Done(count, {14 * S, 0}));
    EXPECT_EQ("done", Count_State_Name(count, {14 * S, 0}));
    Restart_Count(count, {20 * S, 0});
    EXPECT_EQ(5 * S, Count_Value(count, {20 * S, 0}));
    EXPECT_EQ("running", Count_State_Name(count, {20 * S, 0}));
    Toggle_Count_Pause(count, {21 * S, 0});
    Restart_Count(count, {30 * S, 0});  // afresh, and running
    EXPECT_FALSE(count.Paused);
    // Only the second since the restart counts; neither the old pause nor the earlier run may leak
    // into the new one.
    EXPECT_EQ(4 * S, Count_Value(count, {31 * S, 0}));

    // A deadline follows the real clock: stepped forward, across a suspend, and not restarted.
    Count_State until = Start_Count(Count_Kind::Until, 0, 1000 * S, {5 * S, 900 * S});
    EXPECT_EQ(100 * S, Count_Value(until, {5 * S, 900 * S}));
    // Boot time moved by 1 s but real time by 60, and the value falls by 60.
    EXPECT_EQ(40 * S, Count_Value(until, {6 * S, 960 * S}));
    Restart_Count(until, {7 * S, 970 * S});
    EXPECT_EQ(30 * S, Count_Value(until, {7 * S, 970 * S}));
    Toggle_Count_Pause(until, {7 * S, 970 * S});
    // The deadline is really 10 s away by now; the pause freezes only what is shown.
    EXPECT_EQ(30 * S, Count_Value(until, {8 * S, 990 * S}));  // shows what it held
    Toggle_Count_Pause(until, {8 * S, 990 * S});
    EXPECT_EQ(10 * S, Count_Value(until, {8 * S, 990 * S}));  // the deadline did not move
    // Reaching zero exactly already counts as done.
    EXPECT_TRUE(Count_Done(until, {8 * S, 1000 * S}));

    // A stopwatch counts boot time, less its pauses, and never ends.
    Count_State watch = Start_Count(Count_Kind::Stopwatch, 0, 0, {50 * S, 0});
    Toggle_Count_Pause(watch, {60 * S, 0});
    Toggle_Count_Pause(watch, {70 * S, 0});
    // Ten seconds before the pause and five after it.
    EXPECT_EQ(15 * S, Count_Value(watch, {75 * S, 0}));
    EXPECT_FALSE(Count_Done(watch, {1000 * D, 0}));
    Restart_Count(watch, {80 * S, 0});
    EXPECT_EQ(0, Count_Value(watch, {80 * S, 0}));
}

TEST(CountTest, TheBreathIsSlowNeverDarkAndEndsAfterAMinute) {
    // Full brightness at zero, before it and from the end onwards lets the breath join the steady
    // colour without a jump.
    EXPECT_EQ(1.0, Breath_Brightness(0));
    EXPECT_EQ(1.0, Breath_Brightness(-5));
    EXPECT_EQ(1.0, Breath_Brightness(Breathing_Ms));
    EXPECT_EQ(1.0, Breath_Brightness(10 * Breathing_Ms));
    EXPECT_NEAR(0.45, Breath_Brightness(2 * S), 1e-9);
    // Sampled every tick: each turn of the brightness at least a second after the last.
    double before = Breath_Brightness(0), lowest = 1;
    int direction = 0, turns = 0;
    // Set a second before zero so that the first turn cannot fail the spacing check.
    int64_t last_turn = -S;
    // Runs a second past the end so that the change to steady light is sampled as well.
    for (int64_t t = 10; t <= Breathing_Ms + S; t += 10) {
        const double now = Breath_Brightness(t);
        lowest = std::min(lowest, now);
        const int moving = now > before ? 1 : now < before ? -1 : 0;
        // Equal samples give 0 and leave the direction alone, so a flat stretch at a peak neither
        // counts as a turn nor hides one.
        if (moving != 0 && direction != 0 && moving != direction) {
            EXPECT_GE(t - last_turn, S) << t;
            last_turn = t;
            ++turns;
        }
        if (moving != 0) direction = moving;
        before = now;
    }
    EXPECT_GE(lowest, 0.45);
    // Fifteen breaths of four seconds have 15 low points and 14 peaks between them, 29 turns, so
    // 20 leaves some margin.
    EXPECT_GE(turns, 20);  // it does breathe: 15 breaths in the minute
}

}  // namespace
