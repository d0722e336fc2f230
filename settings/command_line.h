// Both programs' command lines, and dotclock's settings file, read from the one table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "settings/options.h"
#include "settings/requests.h"

// Where dotclock's settings file is: $XDG_CONFIG_HOME/dotclock/dotclock.conf, else
// ~/.config/dotclock/dotclock.conf; empty when neither can be named.
std::string Settings_File_Path();

// How a reading ended when it gave no request.
struct Reading_Error {
    std::string Text;   // one line, without the program's name
    std::string File;   // the settings file it is in; empty: the command line
    int Line = 0;       // the file's line; 0: the file as a whole
};

// dotclock's words after the program's name, the value of XSCREENSAVER_WINDOW
// (null: unset) and the settings file (empty: none). Help and version win over
// every other word and need no file; the command line wins over the file, an
// option of the command line replacing what the file says for the same setting;
// --no-config reads no file, and a missing file is none. Qt's own options are
// left to Qt: the request's Qt_Options.
std::optional<Clock_Request> Read_Clock_Options(const std::vector<std::string>& words, const char* screensaver_window,
                                                const std::string& settings_file, Reading_Error& error);

// dotclock-snap's words after the program's name; it reads no file.
std::optional<Snap_Request> Read_Snap_Options(const std::vector<std::string>& words, std::string& error);

// The platform Qt's options ask for (-platform NAME, --platform=NAME, ...), or nothing.
std::optional<std::string> Asked_Platform(const std::vector<std::string>& qt_options);
