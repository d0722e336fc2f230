// dotclock-snap's command line: options, key names, and the one-line errors.
#include "tools/options.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <iterator>
#include <utility>

#include "mesh/mesh.h"
#include "raster/windows_1252.h"
#include "surface/keys.h"
#include "text/command_words.h"
#include "text/printable.h"
#include "tools/output.h"

using namespace std::string_literals;

// The names, defaults and ranges here are plain text, repeated by hand from the parser below and
// the defaults of its options; a change there needs the same change here.
const char* const Snap_Usage =
    "usage: dotclock-snap [--time HH:MM:SS] [--date YYYY-MM-DD] [--ticks N] [--keys LIST]\n"
    "                     [--size WxH] [--fit] [--calm] [--readable] [--floor] [--no-status]\n"
    "                     [--format FMT] [--steady] [--colour #RRGGBB] [--png FILE] [--mesh FILE]\n"
    "                     [--raster] [--status] [--state]\n"
    "Runs dotclock's ticks on an off-screen surface and writes what the last one drew.\n"
    "  --time HH:MM:SS  the local time the clock reads on every tick (default: now)\n"
    "  --date YYYY-MM-DD  the date it reads, for --format's date parts (default: today)\n"
    "  --ticks N        ticks to run (default 1)\n"
    "  --keys LIST      comma-separated keys, one before each tick from the second on:\n"
    "                   a printable character, space, comma, esc, enter, backspace, tab,\n"
    "                   up, down, left, right, pgup, pgdn, home, end, ins, del, f1-f12;\n"
    "                   an empty entry presses nothing on its tick (\"q,,,space\")\n"
    "  --size WxH       surface size in pixels (default 1920x1080)\n"
    "  --fit            the 1920x1080 picture scaled to --size and centred, as in a window\n"
    "  --calm           each time the zoom wraps, the motion starts again at its first pace\n"
    "  --readable       the automatic motion keeps the sign upright, whole and large\n"
    "  --floor          the chequered floor is on from the first tick (as Q turns it on)\n"
    "  --no-status      neither the status line nor the key help is drawn (--status\n"
    "                   still prints the line)\n"
    "  --format FMT     the text shown in place of HH:MM:SS, as dotclock --format takes it\n"
    "  --steady         the same look every second, as in dotclock\n"
    "  --colour #RRGGBB the colour the sign is shaded from (default #ff0000)\n"
    "  --png FILE       write the last drawn frame as PNG (- for standard output)\n"
    "  --mesh FILE      write the last tick's scene as mesh text (- for standard output)\n"
    "  --raster         print the dot raster (7 lines of 108 '#' or '.')\n"
    "  --status         print the status line of the last drawn frame\n"
    "  --state          print the frame step's state as name=value lines\n"
    "  --help, --version  print this text, or the version, and exit\n";

namespace {

// A whole decimal number in [low, high], or nothing.
std::optional<long> Whole_Number(const std::string& text, long low, long high) {
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12x" is caught by stop falling
    // short of the end, and a number too big for long by the error code. It takes a minus sign but
    // no plus or leading space.
    if (text.empty() || error != std::errc() || stop != end || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<Clock_Time> Parse_Time(const std::string& text) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
    // The digits are checked before field does arithmetic on them; "23:59:07" then gives 2 * 10 +
    // 3 = 23 for the hour. Each part needs both digits, so "9:05:00" is refused by its length.
    for (int at : {0, 1, 3, 4, 6, 7})
        if (text[at] < '0' || text[at] > '9') return std::nullopt;
    const auto field = [&](int at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    const Clock_Time time{field(0), field(3), field(6)};
    if (time.Hour > 23 || time.Minute > 59 || time.Second > 59) return std::nullopt;
    return time;
}

std::optional<Clock_Time> Parse_Date(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // Whole_Number would read a minus sign, but the low bound of 1 turns such a part away, so with
    // these fixed widths every place must hold a digit.
    const auto year = Whole_Number(text.substr(0, 4), 1, 9999);
    const auto month = Whole_Number(text.substr(5, 2), 1, 12);
    const auto day = Whole_Number(text.substr(8, 2), 1, 31);
    if (!year || !month || !day) return std::nullopt;
    Clock_Time date;
    date.Year = static_cast<int>(*year);
    date.Month = static_cast<int>(*month);
    date.Day = static_cast<int>(*day);
    // The range check lets day 31 through for any month; the calendar type knows month lengths and
    // leap years, so 2024-02-29 passes and 2023-02-29 does not.
    const std::chrono::year_month_day calendar{std::chrono::year(date.Year),
                                               std::chrono::month(static_cast<unsigned>(date.Month)),
                                               std::chrono::day(static_cast<unsigned>(date.Day))};
    if (!calendar.ok()) return std::nullopt;  // 2026-02-30
    return date;
}

bool Parse_Size(const std::string& text, int& width, int& height) {
    // The split is at the first 'x', so "10x20x30" fails on its second part, "20x30".
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    const auto w = Whole_Number(text.substr(0, x), 1, 16384);
    const auto h = Whole_Number(text.substr(x + 1), 1, 16384);
    if (!w || !h) return false;
    // Written only once both parts are good, so a refused size leaves the caller's values as they
    // were.
    width = static_cast<int>(*w);
    height = static_cast<int>(*h);
    return true;
}

// One character typed as itself: printable ASCII, or a UTF-8 character of the code page.
std::optional<std::string> Typed_Character(const std::string& name) {
    const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    // The size counts UTF-16 units, so besides an empty name and longer words this refuses a
    // single character above U+FFFF, which takes two units.
    if (text.size() != 1 || !text.front().isPrint()) return std::nullopt;
    const int byte = Raster::To_Windows_1252(text.front().unicode());
    if (byte < 0) return std::nullopt;
    return std::string(1, static_cast<char>(byte));
}

bool Parse_Keys(const std::string& list, std::vector<std::string>& keys, std::string& error) {
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        // For the last entry comma is npos, and the oversized count makes substr take the rest.
        // "q,,,space" gives four entries, the middle two empty; an empty list gives one empty
        // entry. As the split comes first, a comma key can only be given by its name.
        const std::string name = list.substr(start, comma - start);
        const auto text = name.empty() ? std::optional<std::string>("") : Key_Text_Of(name);
        if (!text) {
            error = "unknown key name '" + Printable(name) + "' in --keys";
            return false;
        }
        keys.push_back(*text);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

}  // namespace

std::optional<std::string> Key_Text_Of(const std::string& name) {
    // Key names go first; only a name the surface does not know is tried as a character typed as
    // itself.
    if (auto text = Surface::Key_Text_Of_Name(name)) return text;
    return Typed_Character(name);
}

std::optional<Snap_Options> Parse_Snap_Options(const std::vector<std::string>& args,
                                               std::string& error) {
    Snap_Options options;
    // The usage and the version win over every other word, good or bad, as in dotclock.
    options.Help = Asks_For_Help(args);
    // Help beats the version when both are asked for. The return below then leaves all other
    // options at their defaults and error untouched.
    options.Version = !options.Help && Asks_For_Version(args);
    if (options.Help || options.Version) return options;
    Clock_Settings& settings = options.Settings;
    bool no_status = false;
    // The table points into options, settings and no_status, so these must stay in place while the
    // loop runs. A new switch without a value needs only an entry here.
    const std::pair<std::string_view, bool*> flags[] = {
        {"raster", &options.Raster}, {"status", &options.Status},       {"state", &options.State},
        {"fit", &options.Fit},       {"calm", &settings.Calm},          {"floor", &settings.Floor},
        {"no-status", &no_status},   {"readable", &settings.Readable},  {"steady", &settings.Steady},
    };
    // Each name here needs its own branch in the chain below: one without it would fall through to
    // the last branch and have its value stored as the mesh file.
    const std::string_view valued[] = {"time", "date", "ticks", "keys", "size", "format", "colour", "png", "mesh"};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::optional<Option_Word> word = Read_Option_Word(args[i]);
        if (!word) {
            error = Unexpected_Argument(args[i]);
            return std::nullopt;
        }
        const auto flag = std::find_if(std::begin(flags), std::end(flags),
                                       [&](const auto& entry) { return entry.first == word->Name; });
        if (flag != std::end(flags)) {
            // Even an empty value, as in --fit=, is refused.
            if (word->Value) {
                error = Needless_Value(*word);
                return std::nullopt;
            }
            *flag->second = true;
            continue;
        }
        if (std::find(std::begin(valued), std::end(valued), word->Name) == std::end(valued)) {
            error = Unknown_Option(*word);
            return std::nullopt;
        }
        // Only the end of the line counts as a missing value. Otherwise the next word is taken
        // whatever it looks like, which lets "--png -" name standard output.
        if (!word->Value && i + 1 == args.size()) {
            error = Missing_Value(*word);
            return std::nullopt;
        }
        // Rebuilt with two dashes, so that -time and --time reach the same branch.
        const std::string option = "--" + word->Name;
        // Stepping i past the value keeps the loop from reading it as a word of its own.
        const std::string value = word->Value ? *word->Value : args[++i];
        if (option == "--time") {
            options.Time = Parse_Time(value);
            if (!options.Time) error = "--time wants HH:MM:SS of a 24-hour clock, not '" + Printable(value) + "'";
        } else if (option == "--date") {
            options.Date = Parse_Date(value);
            if (!options.Date) error = "--date wants YYYY-MM-DD of a real day, not '" + Printable(value) + "'";
        } else if (option == "--format" && !Is_Utf8(value)) {
            // Checked before the conversion below, because fromUtf8 does not fail on bad bytes but
            // puts replacement characters in their place.
            error = "--format wants UTF-8 text, not '" + Printable(value) + "'";
        } else if (option == "--format") {
            // The format is converted first, since Clock_Format_Error expects Windows-1252 text.
            settings.Format = Raster::To_Windows_1252_Text(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
            if (const std::string why = Clock_Format_Error(settings.Format); !why.empty()) error = "--format: " + why;
        } else if (option == "--colour") {
            const std::optional<int32_t> sign_colour = Colour_Of_Text(value);
            if (sign_colour) settings.Colour = *sign_colour;
            else error = "--colour wants #RRGGBB in hex digits, as #ffbf00, not '" + Printable(value) + "'";
        } else if (option == "--ticks") {
            const auto ticks = Whole_Number(value, 1, 100'000'000);
            if (ticks) options.Ticks = *ticks;
            else error = "--ticks wants a whole number from 1 to 100000000, not '" + Printable(value) + "'";
        } else if (option == "--keys") {
            // The result can be dropped because a failure also fills error, which is tested after
            // the chain.
            Parse_Keys(value, options.Keys, error);
        } else if (option == "--size") {
            if (!Parse_Size(value, options.Width, options.Height))
                error = "--size wants WxH with both from 1 to 16384, not '" + Printable(value) + "'";
        } else if (value.empty()) {
            // Only --png and --mesh get this far, and an empty value comes from "--png=" or an
            // empty word.
            error = "option " + Printable(word->Typed) + " needs a file name";
        } else {
            (option == "--png" ? options.Png_File : options.Mesh_File) = value;
        }
        // The branches above report failure through error alone, so the caller must pass it in
        // empty; text left in it would make the first option with a value fail.
        if (!error.empty()) return std::nullopt;
    }
    // The switch is worded as a negative and the setting as a positive, so it is turned round
    // here, once all words are read.
    settings.Overlay = !no_status;
    // Compared after the loop, as the two options may come in either order and a repeated one
    // replaces its earlier file name.
    if (!options.Png_File.empty() && !options.Mesh_File.empty() &&
        Same_Output(options.Png_File, options.Mesh_File)) {
        error = "--png and --mesh name the same file '" + Printable(options.Mesh_File) + "'";
        return std::nullopt;
    }
    return options;
}
