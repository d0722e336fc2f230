// dotclock-snap's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame/frame_step.h"
#include "dottext/dottext.h"

struct Snap_Options {
    std::optional<Clock_Time> Time;  // none: the real local time
    std::optional<Clock_Time> Date;  // its Year, Month and Day; none: today's
    long Ticks = 1;
    std::vector<std::string> Keys;   // key texts, one before each tick from the second on
    int Width = 1920, Height = 1080;
    std::string Png_File, Mesh_File;  // empty: not written; "-": standard output
    bool Raster = false, Status = false, State = false;
    bool Fit = false;   // the 1920x1080 picture fitted into --size, as a window shows it
    Clock_Settings Settings;  // how the clock moves and looks; its Clock is set from Time and Date
    bool Help = false, Version = false;
};

// Parses argv[1..]; on a bad command line returns nothing and sets error to one line.
std::optional<Snap_Options> Parse_Snap_Options(const std::vector<std::string>& args,
                                               std::string& error);

// The key text the window delivers for a key name ("q", "space", "f1", ...), or
// nothing for an unknown name. "tab" gives "": the window does not collect it.
std::optional<std::string> Key_Text_Of(const std::string& name);

extern const char* const Snap_Usage;
