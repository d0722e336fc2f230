// dotclock: the time of day as a 3D dot-matrix sign, full screen, in a window, or as a screensaver.
#include <QAccessible>
#include <QApplication>
#include <QIcon>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <malloc.h>
#include <new>
#include <pthread.h>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/dialog.h"
#include "frame/frame_step.h"
#include "app/host.h"
#include "app/place.h"
#include "app/stop_signals.h"
#include "dottext/dottext.h"
#include "mesh/mesh.h"
#include "render/render.h"
#include "text/printable.h"
#include "window/foreign_window.h"

namespace {

constexpr const char* No_Display =
    "dotclock: cannot open a display; run it in a graphical session (DISPLAY or WAYLAND_DISPLAY)\n";

// The platform asked for, as Qt reads it: -platform (or --platform) on the command
// line, else QT_QPA_PLATFORM; empty for Qt's own choice.
std::string Asked_Platform(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-platform" || arg == "--platform") return argv[i + 1];
    }
    return qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
}

// Whether every platform in a list such as "wayland;xcb" draws on a display.
bool Display_Platforms(std::string_view list) {
    while (!list.empty()) {
        const size_t end = std::min(list.find(';'), list.size());
        const std::string_view name = list.substr(0, end);
        if (!name.empty() && !name.starts_with("xcb") && !name.starts_with("wayland")) return false;
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return true;
}

std::string platform;  // what Qt was asked to start
bool display_refused = false;  // Qt found no display server where it looked

constexpr int Least_Depth = 15;  // bits per pixel
constexpr int Own_Map_Bytes = 1 << 20;

// Qt ends the process when no platform plugin can start; say why in one line
// instead: a display platform fails for want of a display, any other plugin itself.
void On_Qt_Message(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        if (message.contains("could not connect to display") || message.contains("Failed to create wl_display"))
            display_refused = true;
        return;
    }
    if (Display_Platforms(platform) && display_refused) {
        std::fputs(No_Display, stderr);
    } else if (Display_Platforms(platform)) {  // a plugin that would not load: no memory to map it, say
        std::fputs("dotclock: Qt could not load its plugin for the display (out of memory?)\n", stderr);
    } else {
        std::fprintf(stderr,
                     "dotclock: the Qt platform plugin '%s' failed to start (from -platform or "
                     "QT_QPA_PLATFORM; xcb and wayland draw on a display)\n",
                     Printable(platform).c_str());
    }
    std::_Exit(1);
}

// Qt's notes of an image it had no memory for: what follows says it in our one
// line (or the clock carries on without that image, an icon, say). A connection
// to the X server that broke ends the clock, as Qt would, but in our one line.
QtMessageHandler Qt_Default_Handler = nullptr;
void Without_Memory_Notes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QImage: out of memory"))) return;
    if (const QLatin1String broke("The X11 connection broke: "); message.startsWith(broke)) {
        std::fprintf(stderr, "dotclock: the connection to the X server broke (%s)\n",
                     Printable(message.mid(broke.size()).toLower().toStdString()).c_str());
        std::_Exit(1);
    }
    if (Qt_Default_Handler) Qt_Default_Handler(type, context, message);
}

// Memory that runs out anywhere (a tick's scene, a frame's plan) ends the clock in one line.
[[noreturn]] void Out_Of_Memory() {
    std::fputs("dotclock: out of memory\n", stderr);
    std::_Exit(1);
}

// Qt's containers throw bad_alloc straight from a failed malloc, past the new
// handler, and through Qt's own code nobody catches it: that too is out of memory.
std::terminate_handler Default_Terminate = nullptr;
void Terminate() {
    if (const std::exception_ptr thrown = std::current_exception()) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::bad_alloc&) {
            Out_Of_Memory();
        } catch (...) {
        }
    }
    if (Default_Terminate) Default_Terminate();
    std::abort();
}
// Memory may run out before main, in Qt's own initialisers (Qt Gui's, under a
// tight limit): the handler goes in first, from the program's pre-init array,
// which runs before any library's initialisers.
void Install_Terminate(int, char**, char**) { Default_Terminate = std::set_terminate(Terminate); }
[[gnu::used, gnu::section(".preinit_array")]] void (*const Install_Terminate_First)(int, char**, char**) =
    Install_Terminate;

// Qt waits for ever for a thread it cannot start (its D-Bus connection at the first
// show, for the accessibility bridge). Whether one starts now: its stack, freed
// here, is kept for the next thread, which Qt then starts at once.
bool Thread_Starts(std::string& reason) {
    pthread_t thread{};
    if (const int failed = pthread_create(&thread, nullptr, +[](void*) -> void* { return nullptr; }, nullptr)) {
        reason = std::strerror(failed);
        return false;
    }
    pthread_join(thread, nullptr);
    return true;
}

// The icon built in, the very pictures the package installs; not looked up in the
// icon theme, whose loader crashes rather than fails when memory runs short.
QIcon Clock_Icon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QString(":/dotclock/dotclock-%1.png").arg(size), QSize(size, size));
    return icon;
}

int Bad_Command_Line(const std::string& error) {
    // The error may quote what was typed: control bytes are shown escaped, not sent to the terminal.
    std::fprintf(stderr, "dotclock: %s (see --help)\n", Printable(error).c_str());
    return 2;
}

Host::Placement Placement_Of(const Clock_Options& options) {
    Host::Placement placement;
    switch (options.Place) {
    case Clock_Options::Where::Full_Screen:
        placement.kind = Host::Placement::Kind::Full_Screen;
        break;
    case Clock_Options::Where::Window:
        placement.kind = Host::Placement::Kind::Window;
        break;
    case Clock_Options::Where::Foreign_Window:
        placement.kind = Host::Placement::Kind::Foreign;
        break;
    }
    placement.width = options.Width;
    placement.height = options.Height;
    placement.positioned = options.Positioned;
    placement.x = options.X;
    placement.y = options.Y;
    placement.x_from_right = options.X_From_Right;
    placement.y_from_bottom = options.Y_From_Bottom;
    placement.fit = options.Fit;
    placement.fps = options.Fps;
    placement.above = options.Above;
    placement.borderless = options.Borderless;
    placement.screen = options.Screen;
    placement.foreign = options.Root ? 0 : options.Window_Id;
    return placement;
}

}  // namespace

int main(int argc, char** argv) {
    // Images of a megabyte and more get memory maps of their own, given back when
    // freed (a canvas replaced on a resize); left to itself the C library raises
    // that line to the largest block freed and keeps the next ones in its heap.
    mallopt(M_MMAP_THRESHOLD, Own_Map_Bytes);
    std::set_new_handler(Out_Of_Memory);
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    std::string error;
    const auto options = Parse_Clock_Options(arguments, std::getenv("XSCREENSAVER_WINDOW"), error);
    if (options && (options->Help || options->Version)) {  // no display needed
        std::fputs(options->Help ? Clock_Usage : "dotclock " DOTCLOCK_VERSION "\n", stdout);
        if (options->Help) std::fputs(Keys_In_Words, stdout);
        return 0;
    }
    // Every word is text, and what is not UTF-8 is said as it came, not as Qt decoded it.
    for (int i = 1; i < argc; ++i)
        if (!Is_Utf8(argv[i])) return Bad_Command_Line("an argument is not UTF-8 text: '" + std::string(argv[i]) + "'");
    if (!options) return Bad_Command_Line(error);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !Names_Platform(arguments)) {
        std::fputs(No_Display, stderr);
        return 1;
    }
    if (options->Place == Clock_Options::Where::Foreign_Window && !options->Root)
        Onscreen::Aim_At_Screen_Of(options->Window_Id);
    platform = Asked_Platform(argc, argv);
    // A clock without a title bar: Qt's Wayland platform then loads no EGL driver,
    // which it would only for drawing one (tens of megabytes resident).
    if ((options->Place != Clock_Options::Where::Window || options->Borderless) &&
        !qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
        qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    const QtMessageHandler previous = qInstallMessageHandler(On_Qt_Message);
    std::vector<char*> qt_arguments = Arguments_For_Qt(argc, argv);
    int qt_count = static_cast<int>(qt_arguments.size()) - 1;
    QApplication application(qt_count, qt_arguments.data());
    qInstallMessageHandler(previous);
    Qt_Default_Handler = qInstallMessageHandler(Without_Memory_Notes);
    QGuiApplication::setDesktopFileName(DOTCLOCK_APP_ID);  // Wayland compositors match the menu entry by it
    QApplication::setWindowIcon(Clock_Icon());
    if (!Thread_Starts(error)) {
        std::fprintf(stderr, "dotclock: cannot start a thread (%s)\n", error.c_str());
        std::_Exit(1);  // taking Qt down needs memory too, and GLib aborts without it
    }
    QAccessible::isActive();  // the bridge and its thread, while the stack is free
    if (options->List_Screens) {
        std::fputs(Host::Screen_List().c_str(), stdout);
        return 0;
    }
    if (!Host::Place(Placement_Of(*options), error)) return Bad_Command_Line(error);
    if (const Host::Placement& placed = Host::Chosen(); placed.kind == Host::Placement::Kind::Window &&
                                                        (placed.width != options->Width || placed.height != options->Height))
        std::fprintf(stderr, "dotclock: a %dx%d window is larger than the screen's free area: it is %dx%d\n",
                     options->Width, options->Height, placed.width, placed.height);
    // Qt's raster painting has no engine for a palette screen: it would warn each frame and show nothing.
    if (const int depth = Host::Chosen_Depth(); depth < Least_Depth) {
        std::fprintf(stderr, "dotclock: the screen has %d-bit colour; it needs %d bits or more\n", depth, Least_Depth);
        return 1;
    }
    Set_Clock_Settings(options->Settings);
    // How a screensaver daemon, a terminal or a session stops the clock: the window
    // goes first, then the signal ends the process, so the parent learns of it.
    Host::On_Stop_Signal([] { Host::EndDialog(Dialog, 0); });
    const int code = Run_Clock();
    if (code != 0) std::_Exit(code);  // no memory for the surface: nor, perhaps, for taking Qt down
    Host::End_By_Stop_Signal();
    return code;
}
