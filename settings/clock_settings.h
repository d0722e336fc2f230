// How a run of the clock moves and looks: the record every program starts from.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "count/count.h"
#include "dottext/dottext.h"
#include "mesh/mesh.h"

// A count shown in place of the time, as asked.
struct Count_Setting {
    Count_Kind Kind = Count_Kind::None;  // None: the time of day
    int64_t Duration_Ms = 0;             // Countdown
    int64_t Deadline_Ms = 0;             // Until: on the real clock
    std::string Typed;                   // the duration or deadline as given, for the words at zero
    std::optional<Count_Clocks> Started; // when it started; none: at start-up
};

// What a run of the clock is asked for: the options' choices, as dotclock,
// dotclock-snap and the benchmarks start with them. The defaults are a plain run.
struct Clock_Settings {
    bool Calm = false;       // Calm_Motion
    bool Readable = false;   // Readable_Motion
    bool Still = false;      // Paused from the start
    bool Floor = false;      // Floor_At_Start
    bool Status = true;      // Status_Shown: the status line and the key help
    std::string Format;      // Clock_Format, UTF-8; empty: HH:MM:SS
    bool Steady = false;     // Steady_Look
    int32_t Colour = Red_Sign;  // Sign_Colour
    std::function<Clock_Time()> Clock = Real_Local_Time;  // Read_Clock
    Count_Setting Count;        // Shown_Count
    int32_t Alert_Colour = Amber_Sign;  // Alert_Sign_Colour
    int32_t Background = Bgr(0, 0, 0);  // Background_Colour: what each frame clears to
    std::function<Count_Clocks()> Count_Clock = Real_Count_Clocks;  // Read_Count_Clocks
};
