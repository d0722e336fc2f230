// dotclock: the time of day as a 3D dot-matrix sign, full screen, in a window, or as a screensaver.
#include <QAccessible>
#include <QApplication>
#include <QIcon>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <malloc.h>
#include <new>
#include <pthread.h>
#include <string>
#include <string_view>
#include <sys/un.h>
#include <vector>

#include "app/at_zero.h"
#include "app/dialog.h"
#include "app/host.h"
#include "app/place.h"
#include "app/stop_signals.h"
#include "frame/count_step.h"
#include "frame/frame_step.h"
#include "settings/command_line.h"
#include "settings/saver_list.h"
#include "start/limits.h"
#include "start/standard_output.h"
#include "text/printable.h"
#include "text/utf8.h"
#include "window/foreign_window.h"

namespace {

// What the notification at zero says of the count: its duration or deadline as given.
std::string Count_At_Zero_Words(const Count_Setting& count) {
    if (count.Kind == Count_Kind::Countdown) return "The countdown of " + count.Typed + " is over.";
    return "It is " + count.Typed + ".";
}

constexpr const char* No_Display =
    "dotclock: cannot open a display; run it in a graphical session (DISPLAY or WAYLAND_DISPLAY)\n";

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

// A display server that takes the connection and never answers: the start's bound.
constexpr int Start_Seconds = 10;
constexpr const char* No_Answer = "dotclock: the display server did not answer within 10 seconds\n";

constexpr int Least_Depth = 15;  // bits per pixel
constexpr int Own_Map_Bytes = 1 << 20;
constexpr size_t Room_For_The_Bridge = 1u << 20;

// Why the Wayland library could not even try the socket WAYLAND_DISPLAY names
// (it would say so in lines of its own), empty when it can or none is named.
std::string Unreachable_Wayland_Socket() {
    const std::string name = qEnvironmentVariable("WAYLAND_DISPLAY").toStdString();
    const std::string folder = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
    if (name.empty()) return {};
    if (name.front() != '/' && !folder.starts_with('/'))
        return "WAYLAND_DISPLAY names a socket in XDG_RUNTIME_DIR, which is not set to a folder's path";
    const size_t length = name.front() == '/' ? name.size() : folder.size() + 1 + name.size();
    if (length < sizeof(sockaddr_un::sun_path)) return {};
    return "WAYLAND_DISPLAY names a socket of " + std::to_string(length) + " bytes, past the " +
           std::to_string(sizeof(sockaddr_un::sun_path) - 1) + " a socket's path can have";
}

// Qt's words for a display server that died or spoke no protocol it knows; Qt
// would exit, from whichever thread saw it first, after lines of its own.
bool Display_Broke(const QString& message) {
    return message.startsWith(QLatin1String("The X11 connection broke")) ||
           message.startsWith(QLatin1String("The Wayland connection broke")) ||
           message.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

// One line, once, whichever threads see the connection break; the others wait for the end.
[[noreturn]] void End_By_Broken_Display(const QString& message) {
    static std::atomic_flag said = ATOMIC_FLAG_INIT;
    if (said.test_and_set()) for (;;) pause();
    std::fputs(message.contains(QLatin1String("X11"))
                   ? "dotclock: the connection to the X server broke (did it end?)\n"
                   : "dotclock: the connection to the Wayland compositor broke (did it end, or is it no Wayland compositor?)\n",
               stderr);
    std::_Exit(1);
}

// Qt ends the process when no platform plugin can start; say why in one line
// instead: a display platform fails for want of a display, any other plugin itself.
void On_Qt_Message(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (Display_Broke(message)) End_By_Broken_Display(message);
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
// to the display server that broke ends the clock, as Qt would, but in our one line.
QtMessageHandler Qt_Default_Handler = nullptr;
void Without_Memory_Notes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QImage: out of memory"))) return;
    if (Display_Broke(message)) End_By_Broken_Display(message);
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

// Standard output that could not take the usage, the version or the screens.
int Failed_Output(const std::string& error) {
    std::fprintf(stderr, "dotclock: %s\n", Printable(error).c_str());
    return 1;
}

int Bad_Command_Line(const std::string& error) {
    // The error may quote what was typed: control bytes are shown escaped, not sent to the terminal.
    std::fprintf(stderr, "dotclock: %s (see --help)\n", Printable(error).c_str());
    return 2;
}

// A settings file's bad line, or the file itself, named with the file.
int Bad_Settings_File(const Reading_Error& error) {
    const std::string where = error.File + (error.Line > 0 ? ":" + std::to_string(error.Line) : "");
    std::fprintf(stderr, "dotclock: %s: %s\n", Printable(where).c_str(), Printable(error.Text).c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Fit_Limits("dotclock", argv);
    Hold_Standard_Descriptors();
    // Images of a megabyte and more get memory maps of their own, given back when
    // freed (a canvas replaced on a resize); left to itself the C library raises
    // that line to the largest block freed and keeps the next ones in its heap.
    mallopt(M_MMAP_THRESHOLD, Own_Map_Bytes);
    std::set_new_handler(Out_Of_Memory);
    const std::vector<std::string> words(argv + 1, argv + argc);
    Reading_Error reading;
    const auto request = Read_Clock_Options(words, std::getenv("XSCREENSAVER_WINDOW"), Settings_File_Path(), reading);
    std::string error;
    if (request && (request->Help || request->Version)) {  // no display needed
        const std::string text = request->Help ? Usage(Program::Clock) + Keys_In_Words : "dotclock " DOTCLOCK_VERSION "\n";
        return Write_Standard_Output(text, error) ? 0 : Failed_Output(error);
    }
    // Every word is text, and what is not UTF-8 is said as it came.
    for (int i = 1; i < argc; ++i)
        if (!Is_Utf8(argv[i])) return Bad_Command_Line("an argument is not UTF-8 text: '" + std::string(argv[i]) + "'");
    if (!request) return reading.File.empty() ? Bad_Command_Line(reading.Text) : Bad_Settings_File(reading);
    if (request->Install_Screensaver) {  // a file edited: no display needed
        const char* home = std::getenv("HOME");
        std::string line;
        const int status = Install_Screensaver(home ? home : "", line);
        std::fprintf(status == 0 ? stdout : stderr, "dotclock: %s\n", Printable(line).c_str());
        return status;
    }
    const Placement& asked = request->Place;
    const std::optional<std::string> asked_platform = Asked_Platform(request->Qt_Options);
    if (asked_platform && asked_platform->empty()) return Bad_Command_Line("-platform wants a platform's name (xcb or wayland)");
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !asked_platform) {
        std::fputs(No_Display, stderr);
        return 1;
    }
    if (asked.kind == Placement::Kind::Foreign && asked.foreign != 0) Onscreen::Aim_At_Screen_Of(asked.foreign);
    // The platform as Qt reads it: -platform on the command line, else QT_QPA_PLATFORM.
    platform = asked_platform.value_or(qEnvironmentVariable("QT_QPA_PLATFORM").toStdString());
    // A Wayland socket that cannot be tried, beside a DISPLAY: X11 at once, not
    // after the Wayland library's lines; else said in ours.
    if (const std::string why = Unreachable_Wayland_Socket(); !why.empty()) {
        if (platform.empty() && !qEnvironmentVariableIsEmpty("DISPLAY")) {
            qunsetenv("WAYLAND_DISPLAY");
        } else if (!platform.starts_with("xcb")) {
            std::fprintf(stderr, "dotclock: %s\n", why.c_str());
            return 1;
        }
    }
    // A clock without a title bar: Qt's Wayland platform then loads no EGL driver,
    // which it would only for drawing one (tens of megabytes resident).
    if ((asked.kind != Placement::Kind::Window || asked.borderless || asked.layer != Placement::Layer::None) &&
        !qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
        qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    const QtMessageHandler previous = qInstallMessageHandler(On_Qt_Message);
    // Qt sees its own options alone (-geometry is ours: Qt would place its first window by it too).
    std::vector<std::string> qt_words{argv[0]};
    qt_words.insert(qt_words.end(), request->Qt_Options.begin(), request->Qt_Options.end());
    std::vector<char*> qt_arguments;
    for (std::string& word : qt_words) qt_arguments.push_back(word.data());
    qt_arguments.push_back(nullptr);
    int qt_count = static_cast<int>(qt_arguments.size()) - 1;
    Host::Bound_Start(Start_Seconds, No_Answer);
    QApplication application(qt_count, qt_arguments.data());
    qInstallMessageHandler(previous);
    Qt_Default_Handler = qInstallMessageHandler(Without_Memory_Notes);
    QGuiApplication::setDesktopFileName(DOTCLOCK_APP_ID);  // Wayland compositors match the menu entry by it
    QApplication::setWindowIcon(Clock_Icon());
    if (!Thread_Starts(error)) {
        std::fprintf(stderr, "dotclock: cannot start a thread (%s)\n", error.c_str());
        std::_Exit(1);  // taking Qt down needs memory too, and GLib aborts without it
    }
    // The accessibility bridge's thread dies of a failed allocation (and its D-Bus
    // connection takes the main thread down with it) where little room is left
    // beside its stack: without a megabyte to spare the clock ends in one line first.
    if (void* volatile room = std::malloc(Room_For_The_Bridge); room) std::free(room);
    else Out_Of_Memory();
    QAccessible::isActive();  // the bridge and its thread, while the stack is free
    if (request->List_Screens) {
        Host::Started();
        if (!Write_Standard_Output(Host::Screen_List(), error)) std::_Exit(Failed_Output(error));
        return 0;
    }
    const bool fits = Host::Place(asked, error);
    Host::Started();
    if (!fits) return Bad_Command_Line(error);
    if (const Placement& placed = Host::Chosen();
        placed.kind == Placement::Kind::Window && (placed.width != asked.width || placed.height != asked.height))
        std::fprintf(stderr, "dotclock: a %dx%d window is larger than the screen's free area: it is %dx%d\n",
                     asked.width, asked.height, placed.width, placed.height);
    // Qt's raster painting has no engine for a palette screen: it would warn each frame and show nothing.
    if (const int depth = Host::Chosen_Depth(); depth < Least_Depth) {
        std::fprintf(stderr, "dotclock: the screen has %d-bit colour; it needs %d bits or more\n", depth, Least_Depth);
        return 1;
    }
    Set_Clock_Settings(request->Settings);
    On_Count_Zero = [count = request->Settings.Count, command = request->At_Zero] {
        Host::Notify("dotclock: time is up", Count_At_Zero_Words(count), [](const std::string& why) {
            std::fprintf(stderr, "dotclock: time is up (%s)\n", Printable(why).c_str());
        });
        if (!command.empty()) Host::Run_Detached(command);
    };
    // How a screensaver daemon, a terminal or a session stops the clock: the window
    // goes first, then the signal ends the process, so the parent learns of it.
    Host::On_Stop_Signal([] { Host::EndDialog(Dialog, 0); });
    const int code = Run_Clock();
    if (code != 0) std::_Exit(code);  // no memory for the surface: nor, perhaps, for taking Qt down
    Host::End_By_Stop_Signal();
    return code;
}
