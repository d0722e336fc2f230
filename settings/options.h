// The one table of both programs' options: each option's names, value, help, which
// program takes it and what it sets; and the rules that turn given options into
// each program's request.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/requests.h"

enum class Program : unsigned char { Clock = 1, Snap = 2, Both = 3 };

// What an option sets. Options that set one thing are rivals: the command line's
// replaces the settings file's (--root replaces a file's window = 800x600).
enum class Setting : unsigned char {
    Help, Version, No_Config, List_Screens, Install_Screensaver,
    Place,  // window, geometry, desk, root, window-id
    Above, Borderless, Layer, Clickable, Transparent, Background, Fit, Calm, Readable, Still, Floor, Status, Fps, Format, Steady, Colour, Screen,
    Count,  // countdown, until, stopwatch: a rival of Format too, as it takes the clock text's place
    Alert_Colour, At_Zero,
    Time, Date, Ticks, Keys, Size, Png, Mesh, Print_Raster, Print_Status, Print_State, Started,
    Qt,  // Qt's own, handed to Qt
};

namespace Option_Flag {
constexpr unsigned Optional_Value = 1;     // given alone it takes its default (--window)
constexpr unsigned Command_Line_Only = 2;  // makes no sense in a settings file
constexpr unsigned Saver = 4;              // offered by xscreensaver's settings
constexpr unsigned Hidden = 8;             // in neither the usage line nor the help
constexpr unsigned Or_Last = 16;           // the usage line offers it as "| this" to the one before
constexpr unsigned New_Line = 32;          // the usage line breaks before it
constexpr unsigned Help_Only = 64;         // in the help, not the usage line
}  // namespace Option_Flag

struct Option {
    std::string_view Name;   // without dashes
    Program Takes;
    Setting Sets;
    std::string_view Value;  // the value's form ("N"); empty: a switch
    std::string_view Help;   // its help; a '\n' starts a line of its own
    unsigned Flags = 0;
    std::string_view Also = {};      // another name: one letter ("h": -h) or a spelling ("color")
    std::string_view Label = {};     // the help's left column, when not "--name VALUE"
    std::string_view Synopsis = {};  // the usage line's word, when not the label
    std::string_view More_Label = {}, More_Help = {};  // a second entry of the help
};

// Every option, in the order the usage and the help list them.
std::span<const Option> Option_Table();

bool Takes(const Option& option, Program program);
// Whether options that set one and the other are rivals: the same setting, or a
// count and --format, which show in the same place.
bool Rivals(Setting one, Setting other);
// The option of program called name (or by its letter), or null.
const Option* Find_Option(Program program, std::string_view name);
// The name with its dashes: two, or one for -geometry as X programs spell it.
std::string Spelled(const Option& option);

// The --help text of a program, up to the words about the keys.
std::string Usage(Program program);

// An option as a command line or a settings file gives it.
struct Given_Option {
    const Option* Is = nullptr;
    std::optional<std::string> Value;
    std::string Typed;  // as written, for messages
    int Line = 0;       // in the settings file; 0: the command line
};

// What is wrong, and which given option said it (null: none, or the environment).
struct Option_Error {
    std::string Text;
    const Given_Option* At = nullptr;
};

// dotclock's request from the options given (the last of each counts) and the
// value of XSCREENSAVER_WINDOW (null: unset), which wins over the options that
// place the clock; --root with --window-id draws into that window, as
// xscreensaver's preview asks.
std::optional<Clock_Request> Build_Clock_Request(const std::vector<Given_Option>& given,
                                                 const char* screensaver_window, Option_Error& error);

// Sets what one option of dotclock-snap asks in request; false, with error one line, on a bad value.
bool Apply_Snap_Option(const Given_Option& given, Snap_Request& request, std::string& error);
