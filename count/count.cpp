// Counts: durations and deadlines as typed, the count's value, its text, the breath at zero.
#include "count/count.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <numbers>

namespace {

// Turns typed durations and deadlines into milliseconds, and works out a count's value, state and
// text from clock readings the caller passes in. The small readers each take what they recognise
// off the front of a string_view; the forms built from them demand that nothing is left over, and
// Read_Duration and Read_Deadline turn a failure into a reason. Nothing here ticks: Start_Count
// notes the start, Count_Value subtracts afresh at each call, and pausing freezes that value or
// shifts the start. Durations run on Boot_Ms and deadlines on Real_Ms, so the two must not be
// mixed.
constexpr int64_t Second_Ms = 1000;
constexpr int64_t Minute_S = 60, Hour_S = 3600, Day_S = 86'400;

constexpr const char* Duration_Forms = "wants a duration such as 90, 90s, 25m, 1h30m, 25:00 or 1:30:00";

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// Leading digits of text as a number, taken off text; nothing for no digits. A
// number past Huge reads as Huge: however many digits, it is too large.
constexpr int64_t Huge = 1'000'000'000'000;
// Leaves text untouched when it fails. Signs are not digits, so the result is never negative.
std::optional<int64_t> Take_Number(std::string_view& text) {
    int64_t value = 0;
    std::size_t used = 0;
    // Capping at every digit keeps value * 10 near 10^13 at most, far inside int64_t, however long
    // the input.
    for (; used < text.size() && Is_Digit(text[used]); ++used) value = std::min(Huge, value * 10 + (text[used] - '0'));
    if (used == 0) return std::nullopt;
    text.remove_prefix(used);
    return value;
}

// Exactly two digits, below limit, taken off text.
std::optional<int> Take_Two_Digits(std::string_view& text, int limit) {
    if (text.size() < 2 || !Is_Digit(text[0]) || !Is_Digit(text[1])) return std::nullopt;
    const int value = (text[0] - '0') * 10 + (text[1] - '0');
    if (value >= limit) return std::nullopt;
    text.remove_prefix(2);
    return value;
}

// Also serves for optional characters: on a mismatch text stays as it was, so a caller may ignore
// the result.
bool Take_Char(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

// "25:00", "1:30:00": the first field any size, the others two digits below 60.
std::optional<int64_t> Colon_Seconds(std::string_view text) {
    const std::optional<int64_t> first = Take_Number(text);
    if (!first || !Take_Char(text, ':')) return std::nullopt;
    const std::optional<int> second = Take_Two_Digits(text, 60);
    if (!second) return std::nullopt;
    // Two fields are minutes and seconds, three are hours, minutes and seconds: "25:00" gives 25 *
    // 60 = 1500, "1:30:00" gives 3600 + 1800 = 5400.
    if (text.empty()) return *first * Minute_S + *second;
    if (!Take_Char(text, ':')) return std::nullopt;
    const std::optional<int> third = Take_Two_Digits(text, 60);
    if (!third || !text.empty()) return std::nullopt;
    return *first * Hour_S + *second * Minute_S + *third;
}

// "90", "90s", "1h30m", "2d4h": units largest first, each once.
std::optional<int64_t> Unit_Seconds(std::string_view text) {
    constexpr struct { char unit; int64_t seconds; } units[] = {{'d', Day_S}, {'h', Hour_S}, {'m', Minute_S}, {'s', 1}};
    if (text.empty()) return std::nullopt;
    int64_t total = 0;
    std::size_t next_unit = 0;
    bool bare_allowed = true;  // a number without a unit is seconds, but only alone
    while (!text.empty()) {
        const std::optional<int64_t> number = Take_Number(text);
        if (!number) return std::nullopt;
        if (text.empty()) {
            // Refuses "1h30", where the trailing number has no unit.
            if (!bare_allowed) return std::nullopt;
            return *number;
        }
        bare_allowed = false;
        while (next_unit < std::size(units) && units[next_unit].unit != text.front()) ++next_unit;
        if (next_unit == std::size(units)) return std::nullopt;
        total += *number * units[next_unit].seconds;  // at most 4 Huge days: no overflow
        text.remove_prefix(1);
        // The search resumes after the unit just used, which enforces both order and uniqueness:
        // in "30m1h" the h is sought only from s onwards and not found.
        ++next_unit;
    }
    return total;
}

// Seconds since the epoch of a broken-down local time (its summer time as the
// zone's rules have it), or nothing where the C library cannot say.
std::optional<int64_t> Local_Seconds(std::tm calendar) {
    // Lets mktime decide on summer time for the date itself; the flag localtime_r left in calendar
    // belongs to the present moment, which may lie across a change. calendar is a copy, so
    // mktime's normalising does not reach the caller's fields.
    calendar.tm_isdst = -1;
    errno = 0;  // -1 is also a real moment (1969-12-31 23:59:59 UTC): only errno tells
    const std::time_t seconds = std::mktime(&calendar);
    if (seconds == static_cast<std::time_t>(-1) && errno != 0) return std::nullopt;
    return static_cast<int64_t>(seconds);
}

// Needed because mktime and timegm accept impossible dates and carry them over: 30 February would
// silently become a day in March.
bool Real_Day(int year, int month, int day) {
    return std::chrono::year_month_day(std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                       std::chrono::day(static_cast<unsigned>(day)))
        .ok();
}

// "HH:MM" or "HH:MM:SS" taken off text into calendar's clock fields.
bool Take_Clock_Time(std::string_view& text, std::tm& calendar) {
    const std::optional<int> hour = Take_Two_Digits(text, 24);
    if (!hour || !Take_Char(text, ':')) return false;
    const std::optional<int> minute = Take_Two_Digits(text, 60);
    if (!minute) return false;
    int second = 0;
    // Once a second colon is there, the seconds must follow; without it they are 0, which also
    // clears any seconds calendar held before.
    if (Take_Char(text, ':')) {
        const std::optional<int> seconds = Take_Two_Digits(text, 60);
        if (!seconds) return false;
        second = *seconds;
    }
    calendar.tm_hour = *hour;
    calendar.tm_min = *minute;
    calendar.tm_sec = second;
    return true;
}

// A zone after an ISO 8601 time: "Z", "+HH:MM", "+HHMM" or "+HH" (or "-"), as
// seconds east of UTC.
std::optional<int64_t> Zone_Offset(std::string_view text) {
    if (text == "Z") return 0;
    if (text.empty() || (text.front() != '+' && text.front() != '-')) return std::nullopt;
    const int64_t sign = text.front() == '-' ? -1 : 1;
    text.remove_prefix(1);
    const std::optional<int> hours = Take_Two_Digits(text, 24);
    if (!hours) return std::nullopt;
    int minutes = 0;
    if (!text.empty()) {
        // The colon is optional, but two minute digits must follow: "-0530" gives -(5 * 3600 + 30
        // * 60) = -19800, while "+01:" is refused.
        Take_Char(text, ':');
        const std::optional<int> taken = Take_Two_Digits(text, 60);
        if (!taken || !text.empty()) return std::nullopt;
        minutes = *taken;
    }
    return sign * (*hours * Hour_S + minutes * Minute_S);
}

// "YYYY-MM-DD HH:MM[:SS]", "YYYY-MM-DDTHH:MM[:SS]" with a zone or none.
std::optional<int64_t> Dated_Deadline(std::string_view text) {
    std::string_view year_text = text.substr(0, 4);
    if (text.size() < 5 || year_text.size() != 4) return std::nullopt;
    const std::optional<int64_t> year = Take_Number(year_text);
    // Take_Number stops at the first non-digit, so a remainder here means fewer than four leading
    // digits.
    if (!year || !year_text.empty() || *year < 1) return std::nullopt;
    text.remove_prefix(4);
    if (!Take_Char(text, '-')) return std::nullopt;
    // The limit is exclusive, so 0 to 12 pass here, as 0 to 31 do for the day; the zeros are
    // refused below, before Real_Day.
    const std::optional<int> month = Take_Two_Digits(text, 13);
    if (!month || !Take_Char(text, '-')) return std::nullopt;
    const std::optional<int> day = Take_Two_Digits(text, 32);
    if (!day || *month < 1 || *day < 1 || !Real_Day(static_cast<int>(*year), *month, *day)) return std::nullopt;
    if (!Take_Char(text, ' ') && !Take_Char(text, 'T')) return std::nullopt;
    std::tm calendar{};
    calendar.tm_year = static_cast<int>(*year) - 1900;
    calendar.tm_mon = *month - 1;
    calendar.tm_mday = *day;
    if (!Take_Clock_Time(text, calendar)) return std::nullopt;
    if (text.empty()) return Local_Seconds(calendar);
    const std::optional<int64_t> offset = Zone_Offset(text);
    if (!offset) return std::nullopt;
    // timegm reads the fields as UTC, and the zone's offset east is then taken away:
    // 2027-01-01T00:00:00+01:00 is 2026-12-31 23:00:00 UTC.
    return static_cast<int64_t>(timegm(&calendar)) - *offset;
}

// "14:30", "14:30:15": the next such local time at or after now, today or tomorrow.
std::optional<int64_t> Next_Clock_Time(std::string_view text, int64_t now_ms) {
    // Rounds down before 1970 too, where plain division would round towards zero: -1 ms belongs to
    // second -1.
    const std::time_t now = static_cast<std::time_t>(now_ms >= 0 ? now_ms / Second_Ms : (now_ms - 999) / Second_Ms);
    std::tm calendar{};
    if (!localtime_r(&now, &calendar) || !Take_Clock_Time(text, calendar) || !text.empty()) return std::nullopt;
    std::optional<int64_t> today = Local_Seconds(calendar);
    // Compared in milliseconds, so at 14:30:00.500 the time "14:30" has already passed and means
    // tomorrow.
    if (today && *today * Second_Ms >= now_ms) return today;
    ++calendar.tm_mday;  // mktime carries it into the next month or year
    return Local_Seconds(calendar);
}

std::string Two_Digits(int64_t value) {
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// "MM:SS", "H:MM:SS", "D:HH:MM:SS" of whole seconds.
std::string Seconds_Text(int64_t seconds) {
    // Expects no negative seconds. 3661 gives "1:01:01" and 90061 gives "1:01:01:01"; only the
    // leading field goes unpadded.
    const int64_t days = seconds / Day_S, hours = seconds % Day_S / Hour_S;
    const int64_t minutes = seconds % Hour_S / Minute_S, rest = seconds % Minute_S;
    const std::string minutes_and_seconds = Two_Digits(minutes) + ":" + Two_Digits(rest);
    if (seconds < Hour_S) return minutes_and_seconds;
    if (seconds < Day_S) return std::to_string(hours) + ":" + minutes_and_seconds;
    return std::to_string(days) + ":" + Two_Digits(hours) + ":" + minutes_and_seconds;
}

// A count to a deadline has no start to move, so restarting it would change nothing.
bool Restartable(Count_Kind kind) { return kind == Count_Kind::Countdown || kind == Count_Kind::Stopwatch; }

// The running count's value: time left, or time counted.
int64_t Running_Value(const Count_State& count, Count_Clocks now) {
    // The first two kinds go below zero once their time is up, which Count_Done and Count_Text
    // rely on.
    switch (count.Kind) {
    case Count_Kind::Countdown:
        return count.Duration_Ms - (now.Boot_Ms - count.Started_Ms);
    case Count_Kind::Until:
        return count.Deadline_Ms - now.Real_Ms;
    case Count_Kind::Stopwatch:
        return now.Boot_Ms - count.Started_Ms;
    case Count_Kind::None:
        break;
    }
    return 0;
}

}  // namespace

Count_Clocks Real_Count_Clocks() {
    const auto ms = [](clockid_t clock) {
        timespec now{};
        clock_gettime(clock, &now);
        return static_cast<int64_t>(now.tv_sec) * Second_Ms + now.tv_nsec / 1'000'000;
    };
    // Boot time runs on through suspend and ignores changes to the wall clock, as a duration
    // needs; a deadline has to follow the wall clock.
    return {ms(CLOCK_BOOTTIME), ms(CLOCK_REALTIME)};
}

std::optional<int64_t> Read_Duration(std::string_view text, std::string& why) {
    const bool colons = text.find(':') != std::string_view::npos;
    const std::optional<int64_t> seconds = colons ? Colon_Seconds(text) : Unit_Seconds(text);
    // The limit is checked in seconds, before multiplying: a huge number of days still fits as
    // seconds but would overflow as milliseconds.
    if (seconds && *seconds > 0 && *seconds <= Longest_Count_Ms / Second_Ms) return *seconds * Second_Ms;
    if (!seconds) why = Duration_Forms;
    else if (*seconds == 0) why = "wants a duration above zero";
    else why = "wants a duration of at most 9999 days";
    return std::nullopt;
}

std::optional<int64_t> Read_Deadline(std::string_view text, int64_t now_ms, std::string& why) {
    // "14:30:15" has 8 characters and the shortest dated form 16, so the length alone tells them
    // apart.
    const std::optional<int64_t> seconds = text.size() <= 8 ? Next_Clock_Time(text, now_ms) : Dated_Deadline(text);
    if (seconds) return *seconds * Second_Ms;
    why = "wants a time such as 14:30, 14:30:15, 2027-01-01 00:00 or 2027-01-01T00:00:00+01:00";
    return std::nullopt;
}

Count_State Start_Count(Count_Kind kind, int64_t duration_ms, int64_t deadline_ms, Count_Clocks now) {
    Count_State count;
    count.Kind = kind;
    count.Duration_Ms = duration_ms;
    count.Deadline_Ms = deadline_ms;
    count.Started_Ms = now.Boot_Ms;
    return count;
}

int64_t Count_Value(const Count_State& count, Count_Clocks now) {
    return count.Paused ? count.Held_Ms : Running_Value(count, now);
}

// A deadline does not move for a pause: an Until count resumes at whatever is then left, not at
// the value held.
void Toggle_Count_Pause(Count_State& count, Count_Clocks now) {
    if (count.Kind == Count_Kind::None) return;
    if (!count.Paused) {
        count.Held_Ms = Running_Value(count, now);
        count.Paused = true;
        return;
    }
    // Counting on from the value held: the start moves by the time paused.
    if (count.Kind == Count_Kind::Countdown) count.Started_Ms = now.Boot_Ms - (count.Duration_Ms - count.Held_Ms);
    // With a 60 s countdown paused at 40 s left and resumed at boot time 50 s, the line above sets
    // the start to 50 - (60 - 40) = 30 s, and 40 s are left again.
    if (count.Kind == Count_Kind::Stopwatch) count.Started_Ms = now.Boot_Ms - count.Held_Ms;
    count.Paused = false;
}

void Restart_Count(Count_State& count, Count_Clocks now) {
    if (!Restartable(count.Kind)) return;
    count.Started_Ms = now.Boot_Ms;
    // Held_Ms may stay stale, since it is read only while paused and each pause writes it anew.
    count.Paused = false;
}

bool Count_Done(const Count_State& count, Count_Clocks now) {
    if (count.Kind != Count_Kind::Countdown && count.Kind != Count_Kind::Until) return false;
    return Count_Value(count, now) <= 0;
}

std::string Count_Text(Count_Kind kind, int64_t value_ms) {
    if (kind == Count_Kind::Stopwatch) return Seconds_Text(value_ms > 0 ? value_ms / Second_Ms : 0);
    // 1 ms left shows "00:01" and 1000 ms the same, so "00:00" appears only when the time is
    // really up.
    if (value_ms > 0) return Seconds_Text((value_ms - 1) / Second_Ms + 1);  // up to the second
    // Negating INT64_MIN would overflow.
    const int64_t since = value_ms == INT64_MIN ? INT64_MAX : -value_ms;
    if (since < Second_Ms) return "00:00";
    std::string text = "+";
    text += Seconds_Text(since / Second_Ms);
    return text;
}

std::string_view Count_State_Name(const Count_State& count, Count_Clocks now) {
    // Paused wins over done, even for a count held past zero.
    if (count.Paused) return "paused";
    return Count_Done(count, now) ? "done" : "running";
}

double Breath_Brightness(int64_t since_ms) {
    constexpr double period_ms = 4000, lowest = 0.45;
    if (since_ms <= 0 || since_ms >= Breathing_Ms) return 1;
    const double phase = 2 * std::numbers::pi * static_cast<double>(since_ms) / period_ms;
    // The cosine starts at its peak, so the breath leaves full brightness without a jump: 1 at 0
    // ms, 0.725 at 1000, 0.45 at 2000, 1 again at 4000.
    return lowest + (1 - lowest) * (1 + std::cos(phase)) / 2;
}
