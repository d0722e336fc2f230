// The 10 ms ticks run in batches: a wake runs every tick due since the last one
// after another and draws only the last, so the state is the one that ticking
// every 10 ms would have reached, and the clock sleeps while nothing can change.
#pragma once

#include <cstdint>
#include <functional>

#include "count/count.h"
#include "surface/surface.h"

constexpr int64_t Tick_Ms = 10;
constexpr int64_t Never_Ms = INT64_MAX;  // a wake that is not wanted

// Milliseconds on a clock that never goes back: when ticks are due and wakes come.
// Steady_Clock_Ms unless replaced (tests).
extern std::function<int64_t()> Read_Wake_Clock;
int64_t Steady_Clock_Ms();

// How far the tick being run lies behind the moment it runs at, in milliseconds
// (negative: a moment ahead, looked at before it comes). The clocks a tick reads go
// back by it, so each tick reads its own time however late its wake.
extern int64_t Tick_Lag_Ms;

// From now on Read_Clock and Read_Count_Clocks read the clocks real_clocks reads
// (the boot and real clocks; the local time from the real one) as they stood at the
// time of the tick being run: real_clocks is read once a wake, and a tick reads
// that reading less its lag, but never before the last wake's reading.
void Read_Clocks_At_Tick_Times(std::function<Count_Clocks()> real_clocks = Real_Count_Clocks);

// Tick 1 is due at start_ms, and one every Tick_Ms after it; none has run.
void Start_Tick_Batches(int64_t start_ms);
// The ticks run since the start.
int64_t Ticks_Run();
// When tick n is due.
int64_t Tick_Due_Ms(int64_t tick);

// Runs every tick due by now_ms that has not yet run, one after another: the first
// reads the pending key, only the last may draw, where draw. With none due, draws
// the last tick's frame where it could not be drawn then (Clock_Catch_Up), where
// draw. Returns 1 when a tick read Escape (the ticks after it do not run), else 0.
int32_t Run_Due_Ticks(Dialog_Handle dialog, int32_t control_id, int64_t now_ms, bool draw = true);

// When the picture can next change by itself (no key, no event of the window's),
// at or after now_ms: the next tick while the motion moves or a sign breathes;
// while they are still, the first tick that reads another clock text, or another
// count text; Never_Ms where none can come.
int64_t Next_Change_Ms(int64_t now_ms);
// When a count shown next reaches zero, whose step is due even while nothing is
// seen; Never_Ms for none.
int64_t Next_Zero_Ms(int64_t now_ms);
