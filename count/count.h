// Counts the sign can show in place of the time: a countdown of a duration, a
// count to a deadline on the real clock, a stopwatch. What they read, what they
// show, and what the keys do to them. No Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class Count_Kind { None, Countdown, Until, Stopwatch };

// One reading of the two clocks a count runs on, milliseconds: the boot clock
// (CLOCK_BOOTTIME, which goes on through a suspend and is never set) for a
// duration, the real clock (since the epoch, UTC) for a deadline.
struct Count_Clocks {
    int64_t Boot_Ms = 0;
    int64_t Real_Ms = 0;
};
Count_Clocks Real_Count_Clocks();

// The longest duration a countdown takes: 9999 days, so its text fits the sign.
constexpr int64_t Longest_Count_Ms = 9999LL * 86'400'000;

// A duration as typed, in milliseconds: "90" or "90s", "25m", "1h30m", "2d4h"
// (units d, h, m, s, largest first, each at most once), "25:00" (M:SS) or
// "1:30:00" (H:MM:SS; the fields after the first below 60). Nothing for any other
// text, for zero, and past Longest_Count_Ms; why says what was wanted.
std::optional<int64_t> Read_Duration(std::string_view text, std::string& why);

// A deadline as typed, as milliseconds on the real clock, read at the moment
// now_ms (real clock) in the user's time zone: "14:30" or "14:30:15" (the next
// such local time, today or tomorrow), "2027-01-01 00:00[:SS]" (a local time), or
// ISO 8601 "2027-01-01T00:00[:SS]" with "Z", "+01:00" or "+0100" after it (that
// zone) or nothing (local). Nothing for a day that does not exist, a field out of
// range or any other text; why says what was wanted.
std::optional<int64_t> Read_Deadline(std::string_view text, int64_t now_ms, std::string& why);

// A count as it runs. Its value is signed milliseconds: for a countdown or a
// deadline, the time left (negative once past zero); for a stopwatch, the time
// counted.
struct Count_State {
    Count_Kind Kind = Count_Kind::None;
    int64_t Duration_Ms = 0;   // Countdown
    int64_t Deadline_Ms = 0;   // Until: on the real clock
    int64_t Started_Ms = 0;    // Countdown, Stopwatch: the boot clock's reading at the start,
                               // moved on by every pause
    bool Paused = false;
    int64_t Held_Ms = 0;       // Paused: the value it holds
};

// A count of that kind started at the reading now.
Count_State Start_Count(Count_Kind kind, int64_t duration_ms, int64_t deadline_ms, Count_Clocks now);

// The count's value at the reading now (the held value while paused).
int64_t Count_Value(const Count_State& count, Count_Clocks now);

// Pauses a running count or resumes a paused one (p). A deadline resumed shows
// the real time left again: the deadline does not move.
void Toggle_Count_Pause(Count_State& count, Count_Clocks now);

// Starts a countdown or stopwatch afresh, running (r); a deadline cannot be
// restarted and stays as it is.
void Restart_Count(Count_State& count, Count_Clocks now);

// Whether a countdown or deadline has reached zero (a stopwatch never does).
bool Count_Done(const Count_State& count, Count_Clocks now);

// What the sign shows for a value: before zero the time left rounded up to the
// second, "MM:SS" under an hour, "H:MM:SS" under a day, "D:HH:MM:SS" from a day;
// from zero until a second past "00:00"; then the time since, "+MM:SS",
// "+H:MM:SS", "+D:HH:MM:SS". A stopwatch shows its time counted, to the second
// below, in the same forms without the sign.
std::string Count_Text(Count_Kind kind, int64_t value_ms);

// "running", "paused" or "done".
std::string_view Count_State_Name(const Count_State& count, Count_Clocks now);

// How long after zero the sign breathes in the alert colour.
constexpr int64_t Breathing_Ms = 60'000;

// The alert colour's brightness, 0 to 1, at since_ms after zero: a slow breath
// (full at zero, down to 0.45 and back every 4 s, so its brightness turns at most
// once in two seconds: never a flash) for Breathing_Ms, then full.
double Breath_Brightness(int64_t since_ms);
