// dotclock's command line: where the clock goes and how it moves.
#pragma once

#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>

struct Clock_Options {
    enum class Where { Full_Screen, Window, Foreign_Window };
    Where Place = Where::Full_Screen;
    int Width = 960, Height = 540;  // Window
    bool Positioned = false;        // Window: at X, Y rather than centred
    int X = 0, Y = 0;               // Window: offsets from the screen's left and top edge,
    bool X_From_Right = false, Y_From_Bottom = false;  // or from its right and bottom one
    bool Fit = false;               // the 1920x1080 picture scaled to the window
    bool Calm = false;
    bool Floor = false;             // the floor on from the first tick
    bool No_Status = false;         // neither the status line nor the help text
    bool Readable = false;          // the motion keeps the sign upright, whole and large
    std::string Format;             // the clock text's format, Windows-1252; empty: HH:MM:SS
    bool Steady = false;            // one look every second
    std::optional<int32_t> Colour;  // the sign's colour; none: red
    std::string Screen;             // Full_Screen: a number or a name; empty: the primary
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

extern const char* const Clock_Usage;
