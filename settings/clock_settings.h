// How a run of the clock moves and looks: the record every program starts from.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "dottext/dottext.h"
#include "mesh/mesh.h"

// What a run of the clock is asked for: the options' choices, as dotclock,
// dotclock-snap and the benchmarks start with them. The defaults are a plain run.
struct Clock_Settings {
    bool Calm = false;       // Calm_Motion
    bool Readable = false;   // Readable_Motion
    bool Floor = false;      // Floor_At_Start
    bool Status = true;      // Status_Shown: the status line and the key help
    std::string Format;      // Clock_Format, Windows-1252; empty: HH:MM:SS
    bool Steady = false;     // Steady_Look
    int32_t Colour = Red_Sign;  // Sign_Colour
    std::function<Clock_Time()> Clock = Real_Local_Time;  // Read_Clock
};
