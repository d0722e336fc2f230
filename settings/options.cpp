// The table of options, the usage made from it, and what each option's value means.
#include "settings/options.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <utility>

#include "mesh/mesh.h"
#include "settings/colours.h"
#include "surface/keys.h"
#include "text/clock_format.h"
#include "text/code_page.h"
#include "text/command_words.h"
#include "text/printable.h"
#include "text/utf8.h"

namespace {

using enum Program;
using enum Setting;
using namespace Option_Flag;

// Hidden keeps these rows out of both parts of Usage, which is why they carry no help text, while
// Find_Option still finds them and Sets says Qt.
constexpr unsigned Qt_Flags = Hidden | Command_Line_Only;

// The order of rows is part of the output: Usage prints them as they stand. An Or_Last row is
// joined by " | " to the row shown before it for the same program, so it has to follow its
// alternative directly, as geometry follows window. A name may have one row per program, since
// Find_Option takes the first row that fits both. Build_Clock_Request looks options up by these
// names as literals, so a renamed row must be renamed there too; Apply_Snap_Option goes by the
// setting instead.
const Option Options[] = {
    {"time", Snap, Time, "HH:MM:SS", "the local time the clock reads on every tick (default: now)"},
    {"date", Snap, Date, "YYYY-MM-DD", "the date it reads, for --format's date parts (default: today)"},
    {"ticks", Snap, Ticks, "N", "ticks to run (default 1)"},
    {"keys", Snap, Keys, "LIST",
     "comma-separated keys, one before each tick from the second on:\n"
     "a printable character, space, comma, esc, enter, backspace, tab,\n"
     "up, down, left, right, pgup, pgdn, home, end, ins, del, f1-f12;\n"
     "an empty entry presses nothing on its tick (\"q,,,space\")"},
    {"size", Snap, Size, "WxH", "surface size in pixels (default 1920x1080)", New_Line},
    {"window", Clock, Place, "WxH",
     "an ordinary resizable window of WxH pixels (default 960x540),\n"
     "its frame at X, Y on its screen (-X, -Y: from the right, bottom edge)",
     Optional_Value, {}, "--window[=WxH[+X+Y]]"},
    {"geometry", Clock, Place, "GEOMETRY",
     "the same, as X programs take it: WxH, +X+Y\n"
     "(or -X-Y), or both",
     Or_Last, {}, "-geometry GEOMETRY, --geometry GEOMETRY", "-geometry GEOMETRY"},
    {"above", Clock, Above, {}, "the window stays above other windows"},
    {"borderless", Clock, Borderless, {}, "the window has no frame from the window manager"},
    {"layer", Clock, Layer, "LAYER",
     "Wayland: the clock on the compositor's layer background, bottom, top\n"
     "or overlay, placed by -geometry, else covering its monitor; overlay\n"
     "takes the keyboard (Escape ends it)"},
    {"desk", Clock, Place, "GEOMETRY",
     "the clock on the desktop: a borderless window below the others, on\n"
     "every workspace, in no taskbar, the pointer passing through it,\n"
     "placed as -geometry places (default 640x200-0+0), see-through round\n"
     "the sign where a compositing manager runs, the sign upright as\n"
     "--readable keeps it unless --calm or --no-readable; on Wayland the\ncompositor's bottom layer",
     Optional_Value | New_Line, {}, "--desk[=GEOMETRY]"},
    {"clickable", Clock, Clickable, {}, "clicks reach the desk clock rather than what lies below it"},
    {"transparent", Clock, Transparent, {}, "the window is see-through round the sign where a compositing\nmanager runs"},
    {"background", Both, Background, "COLOUR", "the colour round the sign (default black), in the forms of --colour"},
    {"fit", Clock, Fit, {}, "the 1920x1080 picture scaled to the screen and centred (the default)", New_Line},
    {"fit", Snap, Fit, {}, "the 1920x1080 picture scaled to --size and centred, as dotclock fits it"},
    {"no-fit", Clock, Fit, {}, "full screen, the 1920x1080 picture 1:1 from the screen's top-left", Or_Last},
    {"calm", Clock, Calm, {}, "the automatic zoom keeps its first, slow pace for ever"},
    {"calm", Snap, Calm, {}, "each time the zoom wraps, the motion starts again at its first pace"},
    {"readable", Both, Readable, {}, "the automatic motion keeps the sign upright, whole and large"},
    {"no-readable", Clock, Readable, {}, "the automatic zoom show, in a screensaver or a desk clock too (where\nreadable is the default)", Or_Last | Saver},
    {"still", Both, Still, {}, "the motion paused from the start, at its first view (Space starts it)"},
    {"floor", Clock, Floor, {}, "the chequered floor is on from the start (as Q turns it on)", Saver | New_Line},
    {"floor", Snap, Floor, {}, "the chequered floor is on from the first tick (as Q turns it on)"},
    {"status", Clock, Status, {}, "the status line and key help in a screensaver too", Saver},
    {"no-status", Clock, Status, {}, "neither the status line nor the key help is drawn", Or_Last},
    {"no-status", Snap, Status, {},
     "neither the status line nor the key help is drawn (--status\n"
     "still prints the line)"},
    {"fps", Clock, Fps, "N",
     "at most N frames a second (1 to 100), for less work; the motion\n"
     "keeps its pace",
     Saver | New_Line},
    {"format", Clock, Format, "FMT",
     "the text shown in place of HH:MM:SS, with the conversions of\n"
     "strftime(3) in the locale's language, as in --format '%I:%M %p'; a line\n"
     "past 18 characters widens the sign (up to 40), %n or a newline starts\n"
     "another (up to 3)",
     Saver},
    {"format", Snap, Format, "FMT", "the text shown in place of HH:MM:SS, as dotclock --format takes it", New_Line},
    {"steady", Clock, Steady, {}, "the same look every second: colons, round digits, three stars"},
    {"no-steady", Clock, Steady, {}, "the look that changes each second, in a screensaver too (where\nsteady is the default)", Or_Last | Saver},
    {"steady", Snap, Steady, {}, "the same look every second, as in dotclock"},
    {"colour", Both, Colour, "COLOUR",
     "the colour the sign is shaded from (default red): a name as\n"
     "green, lime or orange (SVG's), or #rgb, #rrggbb in hex digits",
     Saver, "color", "--colour, --color COLOUR", "--colour COLOUR"},
    {"countdown", Both, Count, "DURATION",
     "count down DURATION in place of the time: 90, 90s, 25m, 1h30m,\n"
     "25:00 (minutes) or 1:30:00; at zero the sign turns amber and counts up",
     New_Line},
    {"until", Both, Count, "TIME",
     "count down to TIME: 14:30 or 14:30:15 (the next such time),\n"
     "2027-01-01 00:00, or 2027-01-01T00:00:00+01:00 with its zone",
     Or_Last},
    {"stopwatch", Both, Count, {}, "count up from 0 from the start", Or_Last},
    {"started", Snap, Started, "HH:MM:SS", "the moment a count started, on --date, at or before --time\n(default: --time)"},
    {"alert-colour", Both, Alert_Colour, "COLOUR",
     "the sign's colour from a count's zero on (default #ffb000),\n"
     "in the forms of --colour",
     0, "alert-color", "--alert-colour, --alert-color COLOUR", "--alert-colour COLOUR"},
    {"at-zero", Clock, At_Zero, "COMMAND",
     "run COMMAND through /bin/sh -c when the count reaches zero,\n"
     "detached, its output not ours",
     New_Line},
    {"screen", Clock, Screen, "N|NAME|all", "the monitor to cover, by number or name (see --list-screens)",
     New_Line, {}, "--screen N|NAME", "--screen N|NAME|all", "--screen all",
     "a clock on every monitor, one motion on all, monitors added later too"},
    {"list-screens", Clock, List_Screens, {}, "print the monitors, one a line: number, name, geometry",
     Command_Line_Only},
    {"root", Clock, Place, {}, "draw on the root window, as a screensaver: calm, readable and steady\nunless --no-readable or --no-steady"},
    {"window-id", Clock, Place, "ID",
     "draw into the X window ID (decimal or 0x hex), as a screensaver\n"
     "(with --root too); XSCREENSAVER_WINDOW, when set, names the window\n"
     "instead"},
    {"no-config", Clock, No_Config, {}, "read no settings file (see below)", Command_Line_Only},
    {"install-screensaver", Clock, Install_Screensaver, {},
     "add dotclock to xscreensaver's list of display modes in ~/.xscreensaver\n"
     "(once; the file as it was kept as ~/.xscreensaver.bak)",
     Command_Line_Only | New_Line},
    {"png", Snap, Png, "FILE", "write the last drawn frame as PNG (- for standard output)"},
    {"mesh", Snap, Mesh, "FILE", "write the last tick's scene as mesh text (- for standard output)"},
    {"raster", Snap, Print_Raster, {}, "print the dot raster (7 lines of 108 '#' or '.', 6 a character\n"
     "of a wider sign, a dark line between its lines of text)", New_Line},
    {"status", Snap, Print_Status, {}, "print the status line of the last drawn frame"},
    {"state", Snap, Print_State, {}, "print the frame step's state as name=value lines"},
    {"help", Clock, Help, {}, "print this text", New_Line | Command_Line_Only, "h"},
    {"version", Clock, Version, {}, "print the version", Command_Line_Only, "v"},
    {"help", Snap, Help, {}, "print this text, or the version, and exit", Help_Only, "h", "--help, --version"},
    {"version", Snap, Version, {}, {}, Hidden, "v"},
    // Qt's own: known, so that they are left to Qt.
    {"platform", Clock, Qt, "value", {}, Qt_Flags},
    {"platformpluginpath", Clock, Qt, "value", {}, Qt_Flags},
    {"platformtheme", Clock, Qt, "value", {}, Qt_Flags},
    {"plugin", Clock, Qt, "value", {}, Qt_Flags},
    {"qwindowgeometry", Clock, Qt, "value", {}, Qt_Flags},
    {"qwindowicon", Clock, Qt, "value", {}, Qt_Flags},
    {"qwindowtitle", Clock, Qt, "value", {}, Qt_Flags},
    {"style", Clock, Qt, "value", {}, Qt_Flags},
    {"session", Clock, Qt, "value", {}, Qt_Flags},
    {"display", Clock, Qt, "value", {}, Qt_Flags},
    {"name", Clock, Qt, "value", {}, Qt_Flags},
    {"title", Clock, Qt, "value", {}, Qt_Flags},
    {"qmljsdebugger", Clock, Qt, "value", {}, Qt_Flags},
    {"visual", Clock, Qt, "value", {}, Qt_Flags},
    {"ncols", Clock, Qt, "value", {}, Qt_Flags},
    {"cmap", Clock, Qt, "value", {}, Qt_Flags},
    {"im", Clock, Qt, "value", {}, Qt_Flags},
    {"inputstyle", Clock, Qt, "value", {}, Qt_Flags},
    {"reverse", Clock, Qt, {}, {}, Qt_Flags},
    {"widgetcount", Clock, Qt, {}, {}, Qt_Flags},
    {"nograb", Clock, Qt, {}, {}, Qt_Flags},
    {"dograb", Clock, Qt, {}, {}, Qt_Flags},
    {"sync", Clock, Qt, {}, {}, Qt_Flags},
    {"noxim", Clock, Qt, {}, {}, Qt_Flags},
};

constexpr std::string_view Clock_Heading = "Shows the time of day as a 3D dot-matrix sign, full screen on the primary monitor.\n";
// Usage adds this after the list of options, and for dotclock alone, since dotclock-snap reads no
// file and hands nothing to Qt.
constexpr std::string_view Clock_Ending =
    "Qt's own options, such as -platform NAME, are handed to Qt.\n"
    "Settings: $XDG_CONFIG_HOME/dotclock/dotclock.conf (else ~/.config/dotclock/dotclock.conf)\n"
    "  holds options of the list above, one a line, as 'format = %H:%M' or 'readable';\n"
    "  '#' starts a comment line; an option the command line sets replaces the file's.\n";
constexpr std::string_view Snap_Heading = "Runs dotclock's ticks on an off-screen surface and writes what the last one drew.\n";

constexpr size_t Help_Column = 19;  // where each option's words start

// "--name VALUE", after "-l" and between for a letter.
std::string Spelled_With_Value(const Option& option, std::string_view between) {
    std::string word;
    // Just a one-letter alias is put in front: help gives "-h, --help" in the list and "-h |
    // --help" in the synopsis. A longer alias, such as color, is left out here, so its row spells
    // out its own Label.
    if (option.Also.size() == 1) word.append("-").append(option.Also).append(between);
    word.append(Spelled(option));
    if (!option.Value.empty()) word.append(" ").append(option.Value);
    return word;
}

// The text at the left of the help list: the row's Label when it has one, else the spelling made
// from name, letter and value.
std::string Label_Of(const Option& option) {
    return option.Label.empty() ? Spelled_With_Value(option, ", ") : std::string(option.Label);
}

// Falls back in three steps: Synopsis, then Label, then the made spelling. So geometry shows both
// its spellings in the list but one in the usage line, while window, with a Label alone, reads the
// same in both places.
std::string Synopsis_Of(const Option& option) {
    if (!option.Synopsis.empty()) return std::string(option.Synopsis);
    return option.Label.empty() ? Spelled_With_Value(option, " | ") : std::string(option.Label);
}

// Appends one entry of the help list to text, the label indented by two and the words lined up at
// Help_Column.
void Add_Help_Entry(std::string& text, std::string_view label, std::string_view help) {
    text += "  ";
    text += label;
    // A label of up to 16 characters is padded to column 19: "--fps N" has 7, so 10 blanks follow
    // the indent of 2. A longer one, as the 17 of "--date YYYY-MM-DD", gets two blanks and its
    // words start further right. The test also keeps the unsigned subtraction from wrapping round
    // on long labels.
    text += label.size() + 3 <= Help_Column ? std::string(Help_Column - 2 - label.size(), ' ') : "  ";
    // Each newline in the help text is followed by the indent, so the table can break its lines
    // without counting blanks. Continuation lines go to column 19 even when the label ran past it.
    for (const char c : help) {
        text += c;
        if (c == '\n') text += std::string(Help_Column, ' ');
    }
    text += '\n';
}

// A whole decimal number in [low, high], or nothing.
std::optional<long> Whole_Number(std::string_view text, long low, long high) {
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12a" leaves stop short of end and
    // is refused, as are blanks and a leading plus. A minus is read, but with a low of 0 or 1, as
    // the callers here pass, a number below zero falls out of range. Leading zeros are fine: "08"
    // is 8.
    if (text.empty() || error != std::errc() || stop != end || value < low || value > high) return std::nullopt;
    return value;
}

// The same six characters as isspace knows in the C locale, compared directly so that neither the
// current locale nor a negative char plays a part.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Gives a view into the caller's text, not a copy, so that text must outlive it. Text of nothing
// but blanks comes back empty, which is how a blank --at-zero is found out.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
    return text;
}

// A number as Qt reads one: blanks round it and a sign allowed.
std::optional<unsigned long long> Unsigned_Number(std::string_view text, int base) {
    // from_chars takes no plus sign, so one is dropped here. Blanks are the callers' part: Fps_Of
    // and Window_Id_Of both trim before they call.
    if (text.starts_with('+')) text.remove_prefix(1);
    unsigned long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    // A number too large for the type sets error and is refused rather than wrapped; a minus sign
    // is refused too, as from_chars does not read one into an unsigned value.
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// " 60 " and "+60" both give 60; "0", "101", "-5" and "60.5" give nothing.
std::optional<int> Fps_Of(std::string_view text) {
    text = Trimmed(text);
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    const auto number = Unsigned_Number(text, 10);
    if (!number || negative || *number < 1 || *number > 100) return std::nullopt;
    return static_cast<int>(*number);
}

std::optional<uint64_t> Window_Id_Of(std::string_view text) {
    text = Trimmed(text);
    // from_chars does not understand a 0x prefix even in base 16, so the prefix picks the base and
    // is cut off before the digits are read: "0x1A" and "26" are the same window. A bare "0x"
    // leaves no digits and is refused.
    const bool hex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const auto id = hex ? Unsigned_Number(text.substr(2), 16) : Unsigned_Number(text, 10);
    if (!id || *id == 0 || *id > 0xFFFFFFFFu) return std::nullopt;  // X ids are 32-bit, never 0
    return *id;
}

// The bound for the sides of dotclock's window. Parse_Size holds dotclock-snap's surface to the
// same figure with its own literal, so a change here does not reach it.
constexpr int Largest_Side = 16384;
constexpr int Largest_Offset = 32767;  // X coordinates are 16-bit

// Digits at text[at...]: their count, and their value, leading zeros and all (an
// int's largest past its range, refused as too large).
size_t Digits(std::string_view text, size_t at, int& value) {
    // With no digit at the position the count is 0 and value is the int's largest, not 0, so
    // callers must test the count before they use the value, as Read_Geometry does.
    size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    const auto number = Whole_Number(text.substr(at, end - at), 0, 0x7FFFFFFF);
    // "99999999999" gives a count of 11 and the value 2147483647. The geometry then still parses,
    // and the user is told of the allowed range instead of the form.
    value = number ? static_cast<int>(*number) : 0x7FFFFFFF;  // past an int's range: too large, whatever it counts
    return end - at;
}

// A window's size and place as X geometry gives them: WxH, +X+Y (either sign), or
// both. Why it cannot be used, in a few words; empty when it can.
std::string Read_Geometry(std::string_view text, Placement& place) {
    const std::string form = "wants WxH, +X+Y or WxH+X+Y (-X, -Y from the right, bottom edge)";
    // X geometry strings may begin with an equals sign, which says nothing about size or place.
    if (text.starts_with('=')) text.remove_prefix(1);
    size_t at = 0;
    int width = 0, height = 0;
    bool sized = false;
    // Digits count as a width only when an x follows; w < text.size() has to be tested before
    // text[w] is read. For "640x200-0+0" w and h are both 3, so at becomes 7 and points at the
    // minus. A lone "640" is not a size: at stays 0 and the sign test below refuses it.
    if (const size_t w = Digits(text, 0, width); w > 0 && w < text.size() && (text[w] == 'x' || text[w] == 'X')) {
        const size_t h = Digits(text, w + 1, height);
        if (h == 0) return form;
        sized = true;
        at = w + 1 + h;
    }
    // Whatever is left after the size has to be a position, so trailing junk ends in the form
    // message too.
    const bool positioned = at < text.size();
    int x = 0, y = 0;
    size_t x_digits = 0, y_digits = 0;
    bool x_from_right = false, y_from_bottom = false;
    if (positioned) {
        // Steps over a plus or minus at the current position and notes which it was; without one
        // it returns false and leaves at alone. The sign is kept apart from the number because -0,
        // the right or bottom edge itself, would be lost in an int.
        const auto sign = [&](bool& from_end) {
            if (at >= text.size() || (text[at] != '+' && text[at] != '-')) return false;
            from_end = text[at++] == '-';
            return true;
        };
        // A position needs both halves: "+10" alone fails at the second sign. In "640x200-0+0" the
        // x half takes at from 7 to 9 and the y half from 9 to 11, the end of the text.
        if (!sign(x_from_right) || (x_digits = Digits(text, at, x)) == 0) return form;
        at += x_digits;
        if (!sign(y_from_bottom) || (y_digits = Digits(text, at, y)) == 0) return form;
        at += y_digits;
        if (at != text.size()) return form;
    }
    if (!sized && !positioned) return form;
    if (sized) {
        // The sides are stored before they are checked, so place may be half changed when a reason
        // is returned. Both callers give up the whole request in that case.
        place.width = width;
        place.height = height;
        if (width < 1 || width > Largest_Side || height < 1 || height > Largest_Side)
            return "wants sizes from 1 to " + std::to_string(Largest_Side);
    }
    // Set either way, so a size alone clears a position the caller had preset. The other direction
    // differs: a position alone leaves the caller's width and height as they were, which is where
    // the default sizes come from.
    place.positioned = positioned;
    if (positioned) {
        place.x_from_right = x_from_right;
        place.x = x;
        place.y_from_bottom = y_from_bottom;
        place.y = y;
        if (x > Largest_Offset || y > Largest_Offset)
            return "wants offsets from 0 to " + std::to_string(Largest_Offset);
    }
    return {};
}

// The form is strict: two digits in every field, so "9:05:00" is refused for its length. 24:00:00
// and a leap second's :60 are refused as well. The date fields of the result are left at their
// defaults.
std::optional<Clock_Time> Parse_Time(const std::string& text) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
    for (int at : {0, 1, 3, 4, 6, 7})
        if (text[at] < '0' || text[at] > '9') return std::nullopt;
    // Turns the two digits at a position into a number; the loop above has already made sure they
    // are digits. For "14:30:15" the fields at 0, 3 and 6 are 14, 30 and 15.
    const auto field = [&](int at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    const Clock_Time time{field(0), field(3), field(6)};
    if (time.Hour > 23 || time.Minute > 59 || time.Second > 59) return std::nullopt;
    return time;
}

// Parts stand at fixed places and need their leading zeros. The result carries the date alone; its
// time of day is left at the defaults.
std::optional<Clock_Time> Parse_Date(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // No sign slips through in place of a digit: Whole_Number refuses "+1" as no number and "-1"
    // as below the range.
    const auto year = Whole_Number(text.substr(0, 4), 1, 9999);
    const auto month = Whole_Number(text.substr(5, 2), 1, 12);
    const auto day = Whole_Number(text.substr(8, 2), 1, 31);
    if (!year || !month || !day) return std::nullopt;
    Clock_Time date;
    date.Year = static_cast<int>(*year);
    date.Month = static_cast<int>(*month);
    date.Day = static_cast<int>(*day);
    // The ranges above let any month have 31 days; the calendar check knows each month's length
    // and the leap years.
    const std::chrono::year_month_day calendar{std::chrono::year(date.Year),
                                               std::chrono::month(static_cast<unsigned>(date.Month)),
                                               std::chrono::day(static_cast<unsigned>(date.Day))};
    if (!calendar.ok()) return std::nullopt;  // 2026-02-30
    return date;
}

// Splits at the first small x; unlike Read_Geometry it takes no capital X. In "1920x1080x2" the
// second part is "1080x2", which is no whole number, so it is refused. Width and height are
// written after both parts have passed, so a failure leaves them untouched.
bool Parse_Size(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    const auto w = Whole_Number(std::string_view(text).substr(0, x), 1, 16384);
    const auto h = Whole_Number(std::string_view(text).substr(x + 1), 1, 16384);
    if (!w || !h) return false;
    width = static_cast<int>(*w);
    height = static_cast<int>(*h);
    return true;
}

// One character typed as itself: a printable character of the code page, in UTF-8.
std::optional<std::string> Typed_Character(const std::string& name) {
    // The byte must turn back into exactly the name that was typed; otherwise the code page has no
    // such character and the name is refused. Names of several characters, and an empty one,
    // already fail on the length.
    const std::string byte = Utf8_Windows_1252(name);
    if (byte.size() != 1 || Windows_1252_Utf8(byte) != name) return std::nullopt;
    const char32_t character = Windows_1252_Unicode(static_cast<unsigned char>(byte.front()));
    // Controls (C0, DEL, C1) and the soft hyphen draw nothing of their own.
    if (character < 0x20 || (character >= 0x7F && character <= 0x9F) || character == 0xAD) return std::nullopt;
    // The code page byte is the result, not the UTF-8 typed: é comes in as two bytes and leaves as
    // one.
    return byte;
}

// The key text the window delivers for a key name ("q", "space", "f1", ...), or
// nothing for an unknown name. "tab" gives "": the window does not collect it.
std::optional<std::string> Key_Text_Of(const std::string& name) {
    // Names of keys are tried first, so a name the surface knows wins over a character typed as
    // itself.
    if (auto text = Surface::Key_Text_Of_Name(name)) return text;
    return Typed_Character(name);
}

// Splits the list at its commas, one entry to a tick; a comma as a key therefore needs its name.
// "q,,,space" gives four entries, the two in the middle empty. A comma at the end adds one more
// empty entry, and an empty list is a single empty entry.
bool Parse_Keys(const std::string& list, std::vector<std::string>& keys, std::string& error) {
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        // Without a further comma the length is npos less start, which substr cuts down to the
        // rest of the list. After a trailing comma start equals the list's size, which substr
        // allows and answers with an empty name.
        const std::string name = list.substr(start, comma - start);
        const auto text = name.empty() ? std::optional<std::string>("") : Key_Text_Of(name);
        if (!text) {
            error = "unknown key name '" + Printable(name) + "' in " + Spelled(*Find_Option(Program::Snap, "keys"));
            return false;
        }
        // Entries are added to what keys already holds. When a later name is unknown, the ones
        // before it stay in keys and the caller has error to go by.
        keys.push_back(*text);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

// The format (UTF-8), or why it cannot be shown.
std::string Read_Format(const std::string& value, Clock_Settings& settings) {
    // Stored before it is checked, so after an error settings holds the refused format; callers
    // must not go on with it.
    settings.Format = value;
    if (const std::string why = Clock_Format_Error(settings.Format); !why.empty()) return "--format: " + why;
    return {};
}

// A colour option's value into colour, or why it cannot be.
std::string Read_Colour(const Given_Option& given, int32_t& colour) {
    // Read without a test, so a colour option must reach this point with its value filled in.
    const std::string& value = *given.Value;
    const std::optional<int32_t> read = Colour_Of_Text(value);
    // Said in the spelling typed: --color, or a file's color.
    std::string_view typed = given.Typed;
    while (typed.starts_with('-')) typed.remove_prefix(1);
    // For "--color" the dashes are stripped and "color" equals the row's Also, so the message says
    // --color; for "--colour" it falls to Spelled.
    const std::string name = typed == given.Is->Also ? "--" + std::string(typed) : Spelled(*given.Is);
    if (!read)
        return name + " wants a colour name (green) or #rgb or #rrggbb in hex digits, not '" + Printable(value) + "'";
    // Reached with a good colour alone, so a refused one leaves the caller's default in place.
    colour = *read;
    return {};
}

// A count option into count, its deadline read at the real clock's now_ms; or why it cannot be.
std::string Read_Count(const Given_Option& given, int64_t now_ms, Count_Setting& count) {
    const std::string value = given.Value.value_or("");
    // The text as typed is kept for every kind of count; for a stopwatch, which has no value, it
    // is empty.
    count.Typed = value;
    std::string why;
    // The three count options share one setting, so it takes the name to tell them apart. Kind is
    // set before the value is read and stays set when the value is refused.
    if (given.Is->Name == "stopwatch") {
        count.Kind = Count_Kind::Stopwatch;
        return {};
    }
    if (given.Is->Name == "countdown") {
        count.Kind = Count_Kind::Countdown;
        if (const std::optional<int64_t> duration = Read_Duration(value, why)) count.Duration_Ms = *duration;
    } else {
        count.Kind = Count_Kind::Until;
        if (const std::optional<int64_t> deadline = Read_Deadline(value, now_ms, why)) count.Deadline_Ms = *deadline;
    }
    // An empty why means success, so Read_Duration and Read_Deadline have to fill it whenever they
    // give nothing. The words of why go between the option and the value typed.
    return why.empty() ? std::string() : Spelled(*given.Is) + " " + why + ", not '" + Printable(value) + "'";
}

bool Is_Count(const Option& option) { return option.Sets == Setting::Count; }

// The option that asks for a kind of count.
std::string Count_Option(Count_Kind kind) {
    // Count_Kind::None would also come out as --stopwatch, so callers ask only once a count has
    // been set.
    return kind == Count_Kind::Countdown ? "--countdown" : kind == Count_Kind::Until ? "--until" : "--stopwatch";
}

}  // namespace

// A view of the one static table. Rows are compared by address in Build_Clock_Request, so a
// Given_Option's Is should point into this table and not at a copy of a row.
std::span<const Option> Option_Table() { return Options; }

// Format and Count are treated as one setting because both decide what text the sign shows. So
// Count and Format are rivals, as are two counts; any other setting is a rival of itself alone.
bool Rivals(Setting one, Setting other) {
    const auto place = [](Setting setting) { return setting == Setting::Count ? Setting::Format : setting; };
    return place(one) == place(other);
}

bool Takes(const Option& option, Program program) {
    // Programs are compared as bits, so a row for Both matches whichever program asks.
    return (static_cast<unsigned>(option.Takes) & static_cast<unsigned>(program)) != 0;
}

// The name comes without dashes. Where both programs have a row of that name, such as fit, the
// program picks the row; null means this program does not know the name. The test for an empty
// Also keeps an empty name from matching the many rows without an alias.
const Option* Find_Option(Program program, std::string_view name) {
    for (const Option& option : Options)
        if (Takes(option, program) && (option.Name == name || (!option.Also.empty() && option.Also == name)))
            return &option;
    return nullptr;
}

std::string Spelled(const Option& option) {
    // Geometry is spelled with one dash, as X programs have it; messages that name the option use
    // this spelling too.
    return std::string(option.Name == "geometry" ? "-" : "--").append(option.Name);
}

// Goes through the table twice: first for the bracketed synopsis, then for the list with the help
// texts. Help_Only rows are skipped in the first pass and shown in the second; Hidden rows appear
// in neither.
std::string Usage(Program program) {
    const std::string start = program == Program::Clock ? "usage: dotclock " : "usage: dotclock-snap ";
    std::string text = start;
    bool first = true;
    for (const Option& option : Options) {
        if (!Takes(option, program) || (option.Flags & (Hidden | Help_Only)) != 0) continue;
        // A bracket stays open until the next row shows whether it continues. Or_Last adds to it;
        // any other row closes it and opens its own. dotclock's usage so begins
        // "[--window[=WxH[+X+Y]] | -geometry GEOMETRY] [--above". A program's first shown row must
        // not be Or_Last, or its bracket would have no opening.
        if (option.Flags & Or_Last) {
            text += " | ";
        } else {
            // The new line is indented by the length of the start, 16 for "usage: dotclock ", so
            // the brackets line up below the first one.
            if (!first) text += (option.Flags & New_Line) ? "]\n" + std::string(start.size(), ' ') : "] ";
            text += '[';
        }
        first = false;
        text += Synopsis_Of(option);
    }
    // Closes the bracket the last row left open.
    text += program == Program::Clock ? "] [qt-option ...]\n" : "]\n";
    text += program == Program::Clock ? Clock_Heading : Snap_Heading;
    for (const Option& option : Options) {
        if (!Takes(option, program) || (option.Flags & Hidden) != 0) continue;
        Add_Help_Entry(text, Label_Of(option), option.Help);
        // Screen uses this second entry to explain "all" on a line of its own.
        if (!option.More_Label.empty()) Add_Help_Entry(text, option.More_Label, option.More_Help);
    }
    if (program == Program::Clock) text += Clock_Ending;
    return text;
}

// Takes the last of each option, refuses combinations that contradict each other, and fills the
// request in steps where later ones override earlier: plain settings, then desk, window and layer,
// and at the end the screensaver's rules. On failure error holds the message and the option to
// blame, null when that is the environment. That pointer, like those from last, points into given
// and is good only as long as given is.
std::optional<Clock_Request> Build_Clock_Request(const std::vector<Given_Option>& given,
                                                 const char* screensaver_window, Option_Error& error) {
    // The last of each counts, as on any command line.
    const auto last = [&](std::string_view name) -> const Given_Option* {
        for (auto at = given.rbegin(); at != given.rend(); ++at)
            if (at->Is->Name == name) return &*at;
        return nullptr;
    };
    // Fills error and yields nullopt, so each check can be one return statement.
    const auto fail = [&](std::string text, const Given_Option* at) {
        error = {std::move(text), at};
        return std::nullopt;
    };
    const Given_Option *fit = last("fit"), *no_fit = last("no-fit"), *status = last("status"),
                       *no_status = last("no-status"), *window = last("window"), *geometry = last("geometry"),
                       *root = last("root"), *window_id = last("window-id"), *format = last("format"),
                       *fps = last("fps"), *colour = last("colour"), *screen = last("screen"),
                       *layer = last("layer"), *desk = last("desk"), *readable = last("readable"),
                       *no_readable = last("no-readable"), *steady = last("steady"), *no_steady = last("no-steady");
    // Pairs that may not both be present. Repeating one of them is no conflict, since last has
    // already picked a single one.
    const std::pair<const Given_Option*, const Given_Option*> rivals[] = {
        {fit, no_fit}, {status, no_status}, {window, geometry}, {readable, no_readable}, {steady, no_steady}};
    for (const auto& [one, other] : rivals)
        if (one && other)
            return fail(Spelled(*one->Is) + " and " + Spelled(*other->Is) + " exclude each other",
                        one->Line > other->Line ? one : other);

    Clock_Request request;
    Placement& place = request.Place;
    // The size for a window given by position alone, as with -geometry +10+20.
    place.width = 960;
    place.height = 540;
    place.fit = !no_fit;
    Clock_Settings& settings = request.Settings;
    // The pointers turn into bools here: true when the option was given. Readable, Steady, Calm
    // and Status may still be changed below for a desk clock or a screensaver.
    settings.Calm = last("calm");
    settings.Floor = last("floor");
    settings.Status = !no_status;
    settings.Readable = readable;
    settings.Still = last("still");
    if (format)
        if (const std::string why = Read_Format(*format->Value, settings); !why.empty()) return fail(why, format);
    if (fps) {
        const auto frames = Fps_Of(*fps->Value);
        if (!frames)
            return fail("--fps wants a number of frames a second from 1 to 100, not '" + *fps->Value + "'", fps);
        place.fps = *frames;
    }
    settings.Steady = steady;
    if (colour)
        if (const std::string why = Read_Colour(*colour, settings.Colour); !why.empty()) return fail(why, colour);
    if (const Given_Option* background = last("background"))
        if (const std::string why = Read_Colour(*background, settings.Background); !why.empty())
            return fail(why, background);
    if (const Given_Option* alert = last("alert-colour"))
        if (const std::string why = Read_Colour(*alert, settings.Alert_Colour); !why.empty()) return fail(why, alert);
    const Given_Option* count = nullptr;  // two counts, or a count with --format, cannot share the sign
    // The same count twice is fine and the last one is used: --countdown 5m --countdown 10m counts
    // 10 minutes. Two different ones, such as --countdown and --until, are refused.
    for (const Given_Option& option : given) {
        if (!Is_Count(*option.Is)) continue;
        if (count && count->Is != option.Is)
            return fail(Spelled(*count->Is) + " and " + Spelled(*option.Is) + " exclude each other", &option);
        count = &option;
    }
    if (count && format)
        return fail(Spelled(*format->Is) + " and " + Spelled(*count->Is) +
                        " exclude each other: a count is shown in place of the time",
                    count->Line > format->Line ? count : format);
    if (count)
        if (const std::string why = Read_Count(*count, Real_Count_Clocks().Real_Ms, settings.Count); !why.empty())
            return fail(why, count);
    if (const Given_Option* command = last("at-zero")) {
        // The command is kept exactly as typed; it is trimmed just for the test that something is
        // left to run.
        request.At_Zero = *command->Value;
        if (Trimmed(request.At_Zero).empty()) return fail("--at-zero wants a command", command);
    }
    request.List_Screens = last("list-screens");
    if (const Given_Option* install = last("install-screensaver")) {
        request.Install_Screensaver = true;
        for (const Given_Option& other : given)
            if (other.Line == 0 && &other != install && other.Is != install->Is)
                return fail("--install-screensaver takes no other option, not " + Spelled(*other.Is), &other);
    }
    if (screen) {
        // Kept as text: whether a monitor of that number or name exists is not checked here.
        place.screen = *screen->Value;
        if (place.screen.empty()) return fail("--screen wants a monitor's number or name", screen);
    }
    // xscreensaver names its window in the environment and may pass the options of the hack's entry too.
    const bool from_environment = screensaver_window && *screensaver_window;
    // At most one of the two is present, as the pairs above exclude each other.
    const Given_Option* placing = geometry ? geometry : window;
    if (desk && !from_environment) {
        for (const Given_Option* other : {window, geometry, root, window_id})
            if (other)
                return fail("--desk and " + Spelled(*other->Is) + " exclude each other",
                            desk->Line > other->Line ? desk : other);
        // Preset for a value that gives a position alone: --desk=+10+10 is 640x200 at 10, 10.
        // These lines must come before Read_Geometry, which overwrites just the parts the value
        // names.
        place.width = 640;  // a strip at the top right, as a desk clock sits
        place.height = 200;
        place.positioned = true;
        place.x_from_right = true;
        const std::string value = desk->Value.value_or("640x200-0+0");
        if (const std::string why = Read_Geometry(value, place); !why.empty())
            return fail("--desk " + why + ", not '" + value + "'", desk);
        if (!place.positioned) place.x_from_right = false;  // a size alone is centred, as -geometry centres it
        place.kind = Placement::Kind::Window;
        // A desk clock brings these two along; --borderless and --transparent below add to them
        // and cannot take them away.
        place.desk = place.borderless = place.transparent = true;
        if (no_fit) return fail("--no-fit is for full screen: a desk clock always fits its picture", no_fit);
        settings.Status = status;  // no key reaches it: its key help would only hide the desktop
        // The zoom show turns the sign away and grows it past a strip's edges: a desk
        // clock is read at a glance, so it sways upright unless a zoom is asked.
        if (!settings.Calm && !no_readable) settings.Readable = true;
    }
    // --desk has already refused to be combined with these, so a desk clock's placement is not
    // overwritten here.
    if (placing && !from_environment) {
        const std::string name = Spelled(*placing->Is);
        if (root || window_id) return fail(name + " excludes --root and --window-id", placing);
        // A bare --window has no value and gets the default size, with no position.
        const std::string value = placing->Value.value_or("960x540");
        if (const std::string why = Read_Geometry(value, place); !why.empty())
            return fail(name + " " + why + ", not '" + value + "'", placing);
        place.kind = Placement::Kind::Window;
        if (no_fit) return fail("--no-fit is for full screen: a window always fits its picture", no_fit);
    }
    if (place.screen == All_Screens && (root || window_id))
        return fail("--screen all is for full screen: it excludes " + Spelled(*(root ? root : window_id)->Is), screen);
    // Several --screen options are otherwise allowed and the last counts: --screen 1 --screen 2
    // covers 2. As soon as any of them is "all", in whichever order, the combination is refused
    // and the other one is named.
    for (const Given_Option& option : given)
        if (screen && option.Is == screen->Is && &option != screen &&
            (place.screen == All_Screens || option.Value == All_Screens))
            return fail("--screen all covers every monitor: it excludes another --screen", &option);
    // A desk clock has the kind Window as well, so it is caught here too. The check must come
    // after the desk and window steps, which set the kind.
    if (place.screen == All_Screens && place.kind == Placement::Kind::Window)
        return fail("--screen all is for full screen: a window goes on one monitor", screen);
    const Given_Option *above = last("above"), *borderless = last("borderless");
    place.above = above;
    // Joined with the value already there, since plain assignment would undo what --desk has set;
    // transparent below is handled the same way.
    place.borderless = place.borderless || borderless;
    if (above && place.desk) return fail("--desk and --above exclude each other: a desk clock stays below", above);
    const Given_Option *clickable = last("clickable"), *transparent = last("transparent");
    place.clickable = clickable;
    place.transparent = place.transparent || transparent;
    // Tested before --root sets the kind to Foreign, but after windows and desk clocks have
    // theirs, so --root --clickable is refused as well. With a window from the environment the
    // options are let pass.
    if ((clickable || transparent) && place.kind != Placement::Kind::Window && !from_environment)
        return fail(std::string(clickable ? "--clickable" : "--transparent") +
                        " is for a desk clock or a window: add --desk, --window or -geometry",
                    clickable ? clickable : transparent);
    if ((above || borderless) && place.kind != Placement::Kind::Window && !from_environment)
        return fail(std::string(above ? "--above" : "--borderless") + " is for a window: add --window or -geometry",
                    above ? above : borderless);
    // Sets the layer and leaves kind, size and place as they were read above, so it can be
    // combined with -geometry. The names must match exactly, in small letters.
    if (layer && !from_environment) {
        if (root || window_id) return fail("--layer excludes --root and --window-id", layer);
        const std::string& value = *layer->Value;
        using enum Placement::Layer;
        if (value == "background") place.layer = Background;
        else if (value == "bottom") place.layer = Bottom;
        else if (value == "top") place.layer = Top;
        else if (value == "overlay") place.layer = Overlay;
        else return fail("--layer wants background, bottom, top or overlay, not '" + value + "'", layer);
    }
    if (root) place.kind = Placement::Kind::Foreign;
    // The environment wins over --window-id. --root may be given with either; the id then says
    // which window is drawn into, and without an id place.foreign is left at its default.
    if (from_environment || window_id) {
        const std::string text = from_environment ? screensaver_window : *window_id->Value;
        const auto id = Window_Id_Of(text);
        if (!id)
            return fail(std::string(from_environment ? "XSCREENSAVER_WINDOW" : "--window-id") +
                            " wants an X window id (decimal or 0x hex), not '" + text + "'",
                        from_environment ? nullptr : window_id);
        place.kind = Placement::Kind::Foreign;
        place.foreign = *id;
    }
    // Must stay last, as it replaces what was set above. Calm is forced on whatever was given; the
    // status line needs --status; readable and steady are on unless --no-readable or --no-steady
    // turns them off.
    if (place.kind == Placement::Kind::Foreign) {
        settings.Calm = true;         // a screensaver must not flash,
        settings.Status = status;    // nor show key help where no key reaches it;
        settings.Readable = !no_readable;  // it is a clock people read, as xscreensaver's ticked boxes say
        settings.Steady = !no_steady;
    }
    return request;
}

// Applies one option to the request and returns whether that worked. The error must be empty on
// entry: most of the plain switches do not touch it, and the result is read from it. Conflicts are
// found from what earlier calls left in the request, so the same request has to go through all the
// calls.
bool Apply_Snap_Option(const Given_Option& given, Snap_Request& request, std::string& error) {
    Clock_Settings& settings = request.Settings;
    const std::string option = Spelled(*given.Is);
    const std::string value = given.Value.value_or("");
    switch (given.Is->Sets) {
    case Print_Raster: request.Raster = true; break;
    case Print_Status: request.Status = true; break;
    case Print_State: request.State = true; break;
    case Fit: request.Fit = true; break;
    case Calm: settings.Calm = true; break;
    case Floor: settings.Floor = true; break;
    // The one row that sets Status for dotclock-snap is no-status, hence false; its --status
    // prints the line and has the setting Print_Status.
    case Status: settings.Status = false; break;
    case Readable: settings.Readable = true; break;
    case Still: settings.Still = true; break;
    case Steady: settings.Steady = true; break;
    case Time:
        request.Time = Parse_Time(value);
        if (!request.Time) error = option + " wants HH:MM:SS of a 24-hour clock, not '" + Printable(value) + "'";
        break;
    case Date:
        request.Date = Parse_Date(value);
        if (!request.Date) error = option + " wants YYYY-MM-DD of a real day, not '" + Printable(value) + "'";
        break;
    case Format:
        // Noted so that a count coming later can see it. A count that came earlier is caught just
        // below, so the two exclude each other in either order.
        request.Format_Given = true;
        if (settings.Count.Kind != Count_Kind::None)
            error = "--format and " + Count_Option(settings.Count.Kind) +
                    " exclude each other: a count is shown in place of the time";
        else if (!Is_Utf8(value)) error = "--format wants UTF-8 text, not '" + Printable(value) + "'";
        else error = Read_Format(value, settings);
        break;
    case Colour: error = Read_Colour(given, settings.Colour); break;
    case Alert_Colour: error = Read_Colour(given, settings.Alert_Colour); break;
    case Background: error = Read_Colour(given, settings.Background); break;
    case Count: {
        // Read_Count overwrites the kind, so the earlier one is kept to compare with. The same
        // count given again is accepted and the last value stays; a conflict's message replaces
        // one about the value.
        const Count_Kind before = settings.Count.Kind;
        // The form is checked now; a deadline is read against the count's start once all is known.
        error = Read_Count(given, 0, settings.Count);
        if (before != Count_Kind::None && before != settings.Count.Kind)
            error = Count_Option(before) + " and " + option + " exclude each other";
        else if (request.Format_Given)
            error = "--format and " + option + " exclude each other: a count is shown in place of the time";
        // The text is kept for the later reading of the deadline, since the one made here was
        // reckoned from a clock at 0.
        if (settings.Count.Kind == Count_Kind::Until) request.Until = value;
        break;
    }
    case Started:
        request.Started = Parse_Time(value);
        if (!request.Started) error = option + " wants HH:MM:SS of a 24-hour clock, not '" + Printable(value) + "'";
        break;
    case Ticks:
        if (const auto ticks = Whole_Number(value, 1, 100'000'000)) request.Ticks = *ticks;
        else error = option + " wants a whole number from 1 to 100000000, not '" + Printable(value) + "'";
        break;
    // The returned bool is not needed: a failure also fills error, which the end of the function
    // tests.
    case Keys: Parse_Keys(value, request.Keys, error); break;
    case Size:
        if (!Parse_Size(value, request.Width, request.Height))
            error = option + " wants WxH with both from 1 to 16384, not '" + Printable(value) + "'";
        break;
    case Png:
    case Mesh:
        // One case serves both files, the setting choosing the field. An empty name is refused,
        // while "-" is stored like any other name.
        if (value.empty()) error = "option " + Printable(given.Typed) + " needs a file name";
        else (given.Is->Sets == Png ? request.Png_File : request.Mesh_File) = value;
        break;
    default: break;  // help and version are read before any other word
    }
    return error.empty();
}

