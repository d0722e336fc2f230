// What each program is asked to do: the records its options fill.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dottext/dottext.h"
#include "settings/clock_settings.h"
#include "settings/placement.h"

// dotclock's run: where the clock goes and how it moves and looks.
struct Clock_Request {
    Placement Place;  // its size a window's default (960x540) unless one is given
    Clock_Settings Settings;  // a screensaver's: calm, readable, steady, and no status, since no key reaches it
    bool List_Screens = false, Help = false, Version = false;
    bool Install_Screensaver = false;  // add dotclock to ~/.xscreensaver and end
    std::string At_Zero;  // a command run through /bin/sh -c when a count reaches zero; empty: none
    // Qt's own options, as Qt reads them: each value a word of its own.
    std::vector<std::string> Qt_Options;
};

// dotclock-snap's run: the ticks, what they read, and what is written.
struct Snap_Request {
    std::optional<Clock_Time> Time;  // none: the real local time
    std::optional<Clock_Time> Date;  // its Year, Month and Day; none: today's
    long Ticks = 1;
    std::vector<std::string> Keys;   // key texts, one before each tick from the second on
    int Width = 1920, Height = 1080;
    std::string Png_File, Mesh_File;  // empty: not written; "-": standard output
    bool Raster = false, Status = false, State = false;
    bool Fit = false;   // the 1920x1080 picture fitted into the size, as a window or a screen shows it
    Clock_Settings Settings;  // how the clock moves and looks; its Clock is set from Time and Date
    std::optional<Clock_Time> Started;  // a count's start, on Date, at or before Time; none: at Time
    std::string Until;                  // --until as typed, read against Started
    bool Format_Given = false;          // --format, which no count may come with
    bool Help = false, Version = false;
};
