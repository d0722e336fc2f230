// dotclock's command line: where the clock goes and how it moves.
#pragma once

#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame/frame_step.h"

struct Clock_Options {
    enum class Where { Full_Screen, Window, Foreign_Window };
    Where Place = Where::Full_Screen;
    int Width = 960, Height = 540;  // Window
    bool Positioned = false;        // Window: its frame at X, Y rather than centred
    int X = 0, Y = 0;               // Window: offsets from the screen's left and top edge,
    bool X_From_Right = false, Y_From_Bottom = false;  // or from its right and bottom one
    bool Above = false;             // Window: kept above other windows
    bool Borderless = false;        // Window: no frame from the window manager
    bool Fit = true;                // the 1920x1080 picture scaled to the screen, not 1:1
    int Fps = 0;                    // the most frames drawn a second (1 to 100); 0: no cap
    Clock_Settings Settings;        // how the clock moves and looks (a screensaver's
                                    // default: calm, and no overlay, since no key reaches it)
    std::string Screen;             // Full_Screen: a number, a name or "all"; empty: the primary
    bool Root = false;              // Foreign_Window: the root window rather than Window_Id
    uint64_t Window_Id = 0;         // Foreign_Window: the X window drawn into
    bool List_Screens = false, Help = false, Version = false;
};

// Parses the whole command line (the program's name first) and the value of
// XSCREENSAVER_WINDOW (null: unset), which wins over the options that place the
// clock; --root with --window-id draws into that window, as xscreensaver's preview
// asks. Qt's own options (-platform, -display, ...) are accepted and left to Qt.
// On a bad command line returns nothing and sets error to one line.
std::optional<Clock_Options> Parse_Clock_Options(const QStringList& arguments,
                                                 const char* screensaver_window, std::string& error);

// Whether the command line names a Qt platform plugin (-platform NAME).
bool Names_Platform(const QStringList& arguments);

// The command line for Qt: argv without -geometry and its value, which are ours
// (Qt would place its first window by them too). Null-terminated, as argv is.
std::vector<char*> Arguments_For_Qt(int argc, char** argv);

extern const char* const Clock_Usage;
