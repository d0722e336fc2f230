// The count the sign shows in place of the time of day, as the frame step keeps
// it: its text for the banner, the sign's colour at zero, the keys p and r.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "count/count.h"

// The count shown; Kind None (the default): none, the time of day is shown.
extern Count_State Shown_Count;
// The clocks the count reads; Real_Count_Clocks unless replaced (tests, dotclock-snap).
extern std::function<Count_Clocks()> Read_Count_Clocks;
// The sign's colour before zero, and from zero on (breathing at first); the
// count writes Sign_Colour from them on every step.
extern int32_t Plain_Sign_Colour;
extern int32_t Alert_Sign_Colour;
// Called on the step that finds the count at zero, once for each time it gets
// there (again after a restart); not for a count that was past zero from its start.
extern std::function<void()> On_Count_Zero;

// Starts the count shown at the clocks' reading started (none: now); Kind None
// shows the time again.
void Start_Count_Step(Count_Kind kind, int64_t duration_ms, int64_t deadline_ms,
                      std::optional<Count_Clocks> started = std::nullopt);

// No count, the real clocks, amber at zero, nothing called: as at start-up.
void Reset_Count_Step();

// Once a step, before the banner: Clock_Format becomes the count's text and
// Sign_Colour its colour; On_Count_Zero when it got to zero. Nothing without a count.
void Count_Step();

// p pauses and resumes the count, r starts it afresh; true where the key did so
// (never without a count, so the keys are echoed as any other).
bool Apply_Count_Key(const std::string& key);

// The count's text and its state's name ("running", "paused", "done") now.
std::string Shown_Count_Text();
std::string_view Shown_Count_State();
