// dotclock's options read with QCommandLineParser; Qt's own options pass through.
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include "dottext/dottext.h"
#include "mesh/mesh.h"
#include "raster/windows_1252.h"

const char* const Clock_Usage =
    "usage: dotclock [--window[=WxH[+X+Y]]] [--fit] [--calm] [--readable] [--floor] [--no-status]\n"
    "                [--format FMT] [--steady] [--colour #RRGGBB] [--screen N|NAME] [--list-screens]\n"
    "                [--root] [--window-id ID]\n"
    "                [-h | --help] [-v | --version] [qt-option ...]\n"
    "Shows the time of day as a 3D dot-matrix sign, full screen on the primary monitor.\n"
    "  --window[=WxH[+X+Y]]  an ordinary resizable window of WxH pixels (default 960x540),\n"
    "                   at X, Y on its screen (-X, -Y: from the right, bottom edge)\n"
    "  --fit            full screen too, the 1920x1080 picture scaled to the screen\n"
    "                   (in a window it always is)\n"
    "  --calm           the automatic zoom keeps its first, slow pace for ever\n"
    "  --readable       the automatic motion keeps the sign upright, whole and large\n"
    "  --floor          the chequered floor is on from the start (as Q turns it on)\n"
    "  --no-status      neither the status line nor the key help is drawn\n"
    "  --format FMT     the text shown in place of HH:MM:SS, with the conversions of\n"
    "                   strftime(3) in the locale's language, as in --format '%I:%M %p'\n"
    "  --steady         the same look every second: colons, round digits, three stars\n"
    "  --colour #RRGGBB the colour the sign is shaded from (default #ff0000)\n"
    "  --screen N|NAME  the monitor to cover, by number or name (see --list-screens)\n"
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
    "qwindowtitle", "style", "stylesheet", "session", "display", "geometry", "name", "title",
    "qmljsdebugger", "visual", "ncols", "cmap", "im", "inputstyle",
};
const char* const Qt_Flag_Options[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "noxim"};

std::optional<uint64_t> Window_Id_Of(const QString& text) {
    bool ok = false;
    const qulonglong id = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                              ? text.mid(2).toULongLong(&ok, 16)
                              : text.toULongLong(&ok, 10);
    if (!ok || id == 0 || id > 0xFFFFFFFFu) return std::nullopt;  // X ids are 32-bit, never 0
    return id;
}

}  // namespace

bool Names_Platform(const QStringList& arguments) {
    for (const QString& argument : arguments)
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform") ||
            argument.startsWith(QLatin1String("--platform=")))
            return true;
    return false;
}

std::optional<Clock_Options> Parse_Clock_Options(const QStringList& arguments,
                                                 const char* screensaver_window, std::string& error) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);  // -platform, as Qt has it
    const QCommandLineOption help(QStringList{"h", "help"}), version(QStringList{"v", "version"}), fit("fit"),
        calm("calm"), floor("floor"), no_status("no-status"), readable("readable"), list_screens("list-screens"),
        root("root"), window("window", QString(), "WxH"), screen("screen", QString(), "N|NAME"),
        window_id("window-id", QString(), "ID"), format("format", QString(), "FMT"), steady("steady"),
        colour("colour", QString(), "#RRGGBB");
    parser.addOptions({help, version, fit, calm, floor, no_status, readable, list_screens, root, window, screen,
                       window_id, format, steady, colour});
    for (const char* name : Qt_Value_Options) parser.addOption(QCommandLineOption(name, QString(), "value"));
    for (const char* name : Qt_Flag_Options) parser.addOption(QCommandLineOption(name));

    // --window alone takes the default size; the parser knows no optional values.
    QStringList words = arguments;
    for (QString& word : words)
        if (word == QLatin1String("--window") || word == QLatin1String("-window")) word = "--window=960x540";
    if (!parser.parse(words)) {
        error = parser.errorText().toStdString();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = "unexpected argument '" + parser.positionalArguments().front().toStdString() + "'";
        return std::nullopt;
    }

    Clock_Options options;
    options.Help = parser.isSet(help);
    options.Version = parser.isSet(version);
    if (options.Help || options.Version) return options;  // whatever else the line or the environment says
    options.Fit = parser.isSet(fit);
    options.Calm = parser.isSet(calm);
    options.Floor = parser.isSet(floor);
    options.No_Status = parser.isSet(no_status);
    options.Readable = parser.isSet(readable);
    if (parser.isSet(format)) {
        options.Format = Raster::To_Windows_1252_Text(parser.value(format));
        if (const std::string why = Clock_Format_Error(options.Format); !why.empty()) {
            error = "--format: " + why;
            return std::nullopt;
        }
    }
    options.Steady = parser.isSet(steady);
    if (parser.isSet(colour)) {
        options.Colour = Colour_Of_Text(parser.value(colour).toStdString());
        if (!options.Colour) {
            error = "--colour wants #RRGGBB in hex digits, as #ffbf00, not '" + parser.value(colour).toStdString() + "'";
            return std::nullopt;
        }
    }
    options.List_Screens = parser.isSet(list_screens);
    options.Screen = parser.value(screen).toStdString();
    if (parser.isSet(screen) && options.Screen.empty()) {
        error = "--screen wants a monitor's number or name";
        return std::nullopt;
    }
    // xscreensaver names its window in the environment and may pass the options of the hack's entry too.
    const bool from_environment = screensaver_window && *screensaver_window;
    if (!from_environment && parser.isSet(window) && (parser.isSet(root) || parser.isSet(window_id))) {
        error = "--window excludes --root and --window-id";
        return std::nullopt;
    }
    if (parser.isSet(window) && !from_environment) {
        static const QRegularExpression geometry_form("^([0-9]{1,5})x([0-9]{1,5})(([+-])([0-9]{1,5})([+-])([0-9]{1,5}))?$");
        const QRegularExpressionMatch geometry = geometry_form.match(parser.value(window));
        options.Width = geometry.hasMatch() ? geometry.captured(1).toInt() : 0;
        options.Height = geometry.hasMatch() ? geometry.captured(2).toInt() : 0;
        if (options.Width < 1 || options.Width > 16384 || options.Height < 1 || options.Height > 16384) {
            error = "--window wants WxH or WxH+X+Y with sizes from 1 to 16384, not '" +
                    parser.value(window).toStdString() + "'";
            return std::nullopt;
        }
        options.Positioned = geometry.hasCaptured(3);
        if (options.Positioned) {
            options.X_From_Right = geometry.captured(4) == QLatin1String("-");
            options.X = geometry.captured(5).toInt();
            options.Y_From_Bottom = geometry.captured(6) == QLatin1String("-");
            options.Y = geometry.captured(7).toInt();
        }
        options.Place = Clock_Options::Where::Window;
    }
    if (parser.isSet(root)) {
        options.Place = Clock_Options::Where::Foreign_Window;
        options.Root = true;
    }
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
    if (options.Place == Clock_Options::Where::Foreign_Window) options.Calm = true;  // a screensaver must not flash
    return options;
}
