// dotclock's options read with QCommandLineParser; Qt's own options pass through.
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <algorithm>
#include <utility>

#include "app/place.h"
#include "dottext/dottext.h"
#include "mesh/mesh.h"
#include "raster/windows_1252.h"
#include "text/command_words.h"

// Turns dotclock's words into a Clock_Options, or into one line saying what is wrong with them.
// Parse_Clock_Options goes in stages: help and version first, then Qt's parser, then options that
// clash, then the values, and last the place of the clock, where a later stage may overwrite an
// earlier one. The helpers before it read single values or word the errors; they hand text back
// and print nothing. Names_Platform and Arguments_For_Qt look at the raw words themselves, without
// the parser.
const char* const Clock_Usage =
    "usage: dotclock [--window[=WxH[+X+Y]] | -geometry GEOMETRY] [--above] [--borderless]\n"
    "                [--fit | --no-fit] [--calm] [--readable] [--floor] [--status | --no-status]\n"
    "                [--fps N] [--format FMT] [--steady] [--colour #RRGGBB]\n"
    "                [--screen N|NAME|all] [--list-screens] [--root] [--window-id ID]\n"
    "                [-h | --help] [-v | --version] [qt-option ...]\n"
    "Shows the time of day as a 3D dot-matrix sign, full screen on the primary monitor.\n"
    "  --window[=WxH[+X+Y]]  an ordinary resizable window of WxH pixels (default 960x540),\n"
    "                   its frame at X, Y on its screen (-X, -Y: from the right, bottom edge)\n"
    "  -geometry GEOMETRY, --geometry GEOMETRY  the same, as X programs take it: WxH, +X+Y\n"
    "                   (or -X-Y), or both\n"
    "  --above          the window stays above other windows\n"
    "  --borderless     the window has no frame from the window manager\n"
    "  --fit            the 1920x1080 picture scaled to the screen and centred (the default)\n"
    "  --no-fit         full screen, the 1920x1080 picture 1:1 from the screen's top-left\n"
    "  --calm           the automatic zoom keeps its first, slow pace for ever\n"
    "  --readable       the automatic motion keeps the sign upright, whole and large\n"
    "  --floor          the chequered floor is on from the start (as Q turns it on)\n"
    "  --status         the status line and key help in a screensaver too\n"
    "  --no-status      neither the status line nor the key help is drawn\n"
    "  --fps N          at most N frames a second (1 to 100), for less work; the motion\n"
    "                   keeps its pace\n"
    "  --format FMT     the text shown in place of HH:MM:SS, with the conversions of\n"
    "                   strftime(3) in the locale's language, as in --format '%I:%M %p'\n"
    "  --steady         the same look every second: colons, round digits, three stars\n"
    "  --colour #RRGGBB the colour the sign is shaded from (default #ff0000)\n"
    "  --screen N|NAME  the monitor to cover, by number or name (see --list-screens)\n"
    "  --screen all     a clock on every monitor, one motion on all, monitors added later too\n"
    "  --list-screens   print the monitors, one a line: number, name, geometry\n"
    "  --root           draw on the root window, as a screensaver (implies --calm)\n"
    "  --window-id ID   draw into the X window ID (decimal or 0x hex), as a screensaver\n"
    "                   (with --root too); XSCREENSAVER_WINDOW, when set, names the window\n"
    "                   instead\n"
    "  -h, --help       print this text\n"
    "  -v, --version    print the version\n"
    "Qt's own options, such as -platform NAME, are handed to Qt.\n";

namespace {

// Qt's options that take a value, and those that take none: the parser must know
// them to leave them to Qt.
const char* const Qt_Value_Options[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "style", "stylesheet", "session", "display", "name", "title",
    "qmljsdebugger", "visual", "ncols", "cmap", "im", "inputstyle",
};
// Kept apart from the options with values because the parser takes the word after a valued option
// as its value: were sync in the other list, -sync --calm would lose --calm.
const char* const Qt_Flag_Options[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "noxim"};

// The whole text must be a number: 12ab gives nothing, not 12. The prefix is cut off by hand and
// the rest read in base 16, so 0x1A gives 26; without it the base is fixed at 10, so a leading
// zero does not mean octal and 010 is ten.
std::optional<uint64_t> Window_Id_Of(const QString& text) {
    bool ok = false;
    const qulonglong id = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                              ? text.mid(2).toULongLong(&ok, 16)
                              : text.toULongLong(&ok, 10);
    // The number is read in 64 bits, so one just past the range, such as 4294967296, arrives whole
    // and is refused by the comparison.
    if (!ok || id == 0 || id > 0xFFFFFFFFu) return std::nullopt;  // X ids are 32-bit, never 0
    return id;
}

constexpr int Largest_Side = 16384;
constexpr int Largest_Offset = 32767;  // X coordinates are 16-bit

// A window's size and place as X geometry gives them: WxH, +X+Y (either sign), or
// both. Why it cannot be used, in a few words; empty when it can.
std::string Read_Geometry(const QString& text, Clock_Options& options) {
    // Groups 1 and 2 are the size, 3 and 4 the sign and digits of X, 5 and 6 those of Y:
    // 800x600-0+20 gives 800, 600, -, 0, + and 20. The offsets come as a pair, so +10 alone does
    // not match. Static, so the pattern is built once.
    static const QRegularExpression form("^=?(?:([0-9]+)[xX]([0-9]+))?(?:([+-])([0-9]+)([+-])([0-9]+))?$");
    const QRegularExpressionMatch geometry = form.match(text);
    // Both halves of the pattern are optional, so an empty text or a lone = matches too; the two
    // captures tell that neither half was there.
    if (!geometry.hasMatch() || (!geometry.hasCaptured(1) && !geometry.hasCaptured(3)))
        return "wants WxH, +X+Y or WxH+X+Y (-X, -Y from the right, bottom edge)";
    // Digits past an int's range read as 0 here and are refused with the rest.
    const auto number = [&](int group) { return geometry.captured(group).toInt(); };
    // Without a size, as in +10+20, Width and Height keep the defaults of Clock_Options. The
    // fields are written before they are checked, so after a refusal options is half filled and
    // the caller must drop it, as Parse_Clock_Options does.
    if (geometry.hasCaptured(1)) {
        options.Width = number(1);
        options.Height = number(2);
        if (options.Width < 1 || options.Width > Largest_Side || options.Height < 1 || options.Height > Largest_Side)
            return "wants sizes from 1 to " + std::to_string(Largest_Side);
    }
    options.Positioned = geometry.hasCaptured(3);
    if (options.Positioned) {
        // The sign is kept apart from the distance because -0 and +0 differ: -0 puts the frame
        // against the right edge, +0 against the left.
        options.X_From_Right = geometry.captured(3) == QLatin1String("-");
        options.X = number(4);
        options.Y_From_Bottom = geometry.captured(5) == QLatin1String("-");
        options.Y = number(6);
        // A number too long for an int reads as 0, which is a valid offset though not a valid
        // size, so the range check alone would let 99999999999 through as 0. Five digits hold
        // 32767 and always fit an int; the count includes leading zeros, so 000010 is refused.
        const bool read = geometry.captured(4).size() <= 5 && geometry.captured(6).size() <= 5;
        if (!read || options.X > Largest_Offset || options.Y > Largest_Offset)
            return "wants offsets from 0 to " + std::to_string(Largest_Offset);
    }
    return {};
}

// What is wrong with words that the parser refused, in the one voice: the first
// option it does not know, or one that wants a value and has none.
std::string Bad_Word(const std::vector<std::string>& words, const QList<QCommandLineOption>& options,
                     const std::string& otherwise) {
    // Walks the words as the parser does, stepping over the values of options, so that a value
    // which looks like an option is not reported as an unknown one.
    for (size_t i = 0; i < words.size(); ++i) {
        const std::optional<Option_Word> word = Read_Option_Word(words[i]);
        if (!word) continue;
        const QString name = QString::fromStdString(word->Name);
        const auto known = std::find_if(options.begin(), options.end(),
                                        [&](const QCommandLineOption& option) { return option.names().contains(name); });
        if (known == options.end()) return Unknown_Option(*word);
        if (known->valueName().isEmpty()) {
            if (word->Value) return Needless_Value(*word);
            continue;
        }
        // The words are those typed, before a bare --window was given its default size, so that
        // option may stand here without a value.
        if (word->Value || name == QLatin1String("window")) continue;
        // A valued option takes whatever word follows it, so a value can be missing only at the
        // end of the line.
        if (i + 1 == words.size()) return Missing_Value(*word);
        ++i;  // its value
    }
    // The walk found nothing to blame, so the caller's text, the parser's own message, is used.
    return otherwise;
}

// An option's name as the usage spells it: -geometry as X programs do.
std::string Spelled(const QCommandLineOption& option) {
    // The first registered name is the one shown, so this suits options with a single long name;
    // one listed as h, help would come out as --h.
    const std::string name = option.names().front().toStdString();
    return (name == "geometry" ? "-" : "--") + name;
}

}  // namespace

// Holds argv's own pointers, not copies, so argv's strings must outlive the result. The closing
// null is an element too: the argument count is size() - 1.
std::vector<char*> Arguments_For_Qt(int argc, char** argv) {
    std::vector<char*> kept;
    for (int i = 0; i < argc; ++i) {
        // The program's name at index 0 is kept whatever it looks like.
        if (const auto word = Read_Option_Word(argv[i]); i > 0 && word && word->Name == "geometry") {
            // A value joined to the option goes with its word; otherwise the next word is dropped
            // as well. When -geometry is the last word, the index just runs past argc and the loop
            // ends.
            if (!word->Value) ++i;  // and its value
            continue;
        }
        kept.push_back(argv[i]);
    }
    kept.push_back(nullptr);
    return kept;
}

// Looks only for the option word itself; the plugin's name is neither read nor checked.
bool Names_Platform(const QStringList& arguments) {
    for (const QString& argument : arguments)
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform") ||
            argument.startsWith(QLatin1String("--platform=")))
            return true;
    return false;
}

// error is written on every path that returns nothing and left untouched otherwise, so callers
// must test the result, not the text.
std::optional<Clock_Options> Parse_Clock_Options(const QStringList& arguments,
                                                 const char* screensaver_window, std::string& error) {
    QCommandLineParser parser;
    // By default the parser would split a single-dash word into one-letter options, -p -l -a and
    // so on; this also lets -geometry be read with one dash.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);  // -platform, as Qt has it
    const QCommandLineOption help(QStringList{"h", "help"}), version(QStringList{"v", "version"}), fit("fit"),
        no_fit("no-fit"), calm("calm"), floor("floor"), status("status"), no_status("no-status"),
        readable("readable"), list_screens("list-screens"), root("root"), above("above"), borderless("borderless"),
        window("window", QString(), "WxH"), geometry("geometry", QString(), "GEOMETRY"),
        screen("screen", QString(), "N|NAME|all"), window_id("window-id", QString(), "ID"),
        format("format", QString(), "FMT"), fps("fps", QString(), "N"), steady("steady"),
        colour("colour", QString(), "#RRGGBB");
    // The same list goes to the parser and to Bad_Word, so both agree on what is known. A new
    // option must be added here as well as declared above.
    QList<QCommandLineOption> known{help,  version, fit,        no_fit,   calm,     floor,  status,
                                    no_status, readable, list_screens, root, above, borderless, window,
                                    geometry, screen, window_id, format, fps, steady, colour};
    for (const char* name : Qt_Value_Options) known << QCommandLineOption(name, QString(), "value");
    for (const char* name : Qt_Flag_Options) known << QCommandLineOption(name);
    parser.addOptions(known);

    Clock_Options options;
    std::vector<std::string> typed;
    for (qsizetype i = 1; i < arguments.size(); ++i) typed.push_back(arguments[i].toStdString());
    // The usage and the version win over every other word, good or bad, and over the environment.
    options.Help = Asks_For_Help(typed);
    // Help wins when both are asked for, so at most one of the two is set; the early return leaves
    // every other field at its default.
    options.Version = !options.Help && Asks_For_Version(typed);
    if (options.Help || options.Version) return options;

    // --window alone takes the default size; the parser knows no optional values.
    QStringList words = arguments;
    // Changes a copy, so that messages can still quote what was typed. The joined form stops the
    // parser from taking the next word as the size, as in --window --calm. The size repeats the
    // defaults of Width and Height and must change with them.
    for (QString& word : words)
        if (word == QLatin1String("--window") || word == QLatin1String("-window")) word = "--window=960x540";
    if (!parser.parse(words)) {
        error = Bad_Word(typed, known, parser.errorText().toStdString());
        return std::nullopt;
    }
    // No option-free words are accepted: a stray word is refused, not ignored.
    if (!parser.positionalArguments().isEmpty()) {
        error = Unexpected_Argument(parser.positionalArguments().front().toStdString());
        return std::nullopt;
    }

    const std::pair<const QCommandLineOption*, const QCommandLineOption*> rivals[] = {
        {&fit, &no_fit}, {&status, &no_status}, {&window, &geometry}};
    // The order of the words does not settle a clash: --fit --no-fit is refused, the last one does
    // not win.
    for (const auto& [one, other] : rivals)
        if (parser.isSet(*one) && parser.isSet(*other)) {
            error = Spelled(*one) + " and " + Spelled(*other) + " exclude each other";
            return std::nullopt;
        }
    // --fit only states the default, so it matters to the clash check alone.
    options.Fit = !parser.isSet(no_fit);
    Clock_Settings& settings = options.Settings;
    settings.Calm = parser.isSet(calm);
    settings.Floor = parser.isSet(floor);
    // Holds for a clock in its own window or on the full screen; for a foreign window the end of
    // this function sets it anew.
    settings.Overlay = !parser.isSet(no_status);
    settings.Readable = parser.isSet(readable);
    if (parser.isSet(format)) {
        // Converted before the check, so that the text judged is the very text kept in the
        // settings.
        settings.Format = Raster::To_Windows_1252_Text(parser.value(format));
        if (const std::string why = Clock_Format_Error(settings.Format); !why.empty()) {
            error = "--format: " + why;
            return std::nullopt;
        }
    }
    if (parser.isSet(fps)) {
        bool number = false;
        options.Fps = parser.value(fps).toInt(&number);
        // Fps stays 0, no cap, only when the option is absent; a typed --fps 0 is refused.
        if (!number || options.Fps < 1 || options.Fps > 100) {
            error = "--fps wants a number of frames a second from 1 to 100, not '" +
                    parser.value(fps).toStdString() + "'";
            return std::nullopt;
        }
    }
    settings.Steady = parser.isSet(steady);
    if (parser.isSet(colour)) {
        const std::optional<int32_t> sign_colour = Colour_Of_Text(parser.value(colour).toStdString());
        if (!sign_colour) {
            error = "--colour wants #RRGGBB in hex digits, as #ffbf00, not '" + parser.value(colour).toStdString() + "'";
            return std::nullopt;
        }
        settings.Colour = *sign_colour;
    }
    options.List_Screens = parser.isSet(list_screens);
    options.Screen = parser.value(screen).toStdString();
    // An absent option also gives an empty value, which means the primary monitor; isSet tells
    // that from an empty name that was typed.
    if (parser.isSet(screen) && options.Screen.empty()) {
        error = "--screen wants a monitor's number or name";
        return std::nullopt;
    }
    // xscreensaver names its window in the environment and may pass the options of the hack's entry too.
    const bool from_environment = screensaver_window && *screensaver_window;
    // The clash check above leaves at most one of the two set. With neither, this names --window
    // and the isSet tests below fail.
    const QCommandLineOption& window_option = parser.isSet(geometry) ? geometry : window;
    const std::string window_name = Spelled(window_option);
    // When XSCREENSAVER_WINDOW is set, the window options are passed over instead of refused, here
    // and in the checks that follow, because its window replaces theirs.
    if (!from_environment && parser.isSet(window_option) && (parser.isSet(root) || parser.isSet(window_id))) {
        error = window_name + " excludes --root and --window-id";
        return std::nullopt;
    }
    if (parser.isSet(window_option) && !from_environment) {
        if (const std::string why = Read_Geometry(parser.value(window_option), options); !why.empty()) {
            error = window_name + " " + why + ", not '" + parser.value(window_option).toStdString() + "'";
            return std::nullopt;
        }
        options.Place = Clock_Options::Where::Window;
        if (parser.isSet(no_fit)) {
            error = "--no-fit is for full screen: a window always fits its picture";
            return std::nullopt;
        }
    }
    if (options.Screen == Host::All_Screens && options.Place == Clock_Options::Where::Window) {
        error = "--screen all is for full screen: a window goes on one monitor";
        return std::nullopt;
    }
    options.Above = parser.isSet(above);
    options.Borderless = parser.isSet(borderless);
    // Place is still full screen or window here, since foreign windows are set only below; so
    // --above with --root is refused too. With both options given, the message names --above.
    if ((options.Above || options.Borderless) && options.Place != Clock_Options::Where::Window && !from_environment) {
        error = std::string(options.Above ? "--above" : "--borderless") + " is for a window: add --window or -geometry";
        return std::nullopt;
    }
    if (parser.isSet(root)) {
        options.Place = Clock_Options::Where::Foreign_Window;
        options.Root = true;
    }
    // Comes after --root so that an id overrides it: --root --window-id 0x1A ends with Root false
    // and Window_Id 26. A bad value in the environment is an error; --window-id is not tried in
    // its stead.
    if (from_environment || parser.isSet(window_id)) {
        const QString text = from_environment ? QString::fromLocal8Bit(screensaver_window) : parser.value(window_id);
        const auto id = Window_Id_Of(text.trimmed());
        if (!id) {
            error = std::string(from_environment ? "XSCREENSAVER_WINDOW" : "--window-id") +
                    " wants an X window id (decimal or 0x hex), not '" + text.toStdString() + "'";
            return std::nullopt;
        }
        options.Place = Clock_Options::Where::Foreign_Window;
        options.Root = false;
        options.Window_Id = *id;
    }
    // Must stay last: it needs the final Place and overwrites settings made above. The overlay's
    // default turns round here: with neither status option it was on and is now off, and only
    // --status brings it back.
    if (options.Place == Clock_Options::Where::Foreign_Window) {
        settings.Calm = true;                     // a screensaver must not flash,
        settings.Overlay = parser.isSet(status);  // nor show key help where no key reaches it
    }
    return options;
}
