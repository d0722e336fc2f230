// dotclock: the time of day as a 3D dot-matrix sign, in one full-screen window.
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/dialog.h"
#include "surface/text.h"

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

// Qt ends the process when no platform plugin can start; say why in one line
// instead: a display platform fails for want of a display, any other plugin itself.
void On_Qt_Message(QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type != QtFatalMsg) return;
    if (Display_Platforms(platform)) {
        std::fputs(No_Display, stderr);
    } else {
        std::fprintf(stderr,
                     "dotclock: the Qt platform plugin '%s' failed to start (from -platform or "
                     "QT_QPA_PLATFORM; xcb and wayland draw on a display)\n",
                     Surface::Shown(platform).c_str());
    }
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs(No_Display, stderr);
        return 1;
    }
    platform = Asked_Platform(argc, argv);
    const QtMessageHandler previous = qInstallMessageHandler(On_Qt_Message);
    QApplication application(argc, argv);
    qInstallMessageHandler(previous);
    QGuiApplication::setDesktopFileName(DOTCLOCK_APP_ID);  // Wayland compositors match the menu entry by it
    return Run_Clock();
}
