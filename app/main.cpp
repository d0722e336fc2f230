// dotclock: the time of day as a 3D dot-matrix sign, in one full-screen window.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/dialog.h"

namespace {

constexpr const char* No_Display =
    "dotclock: cannot open a display; run it in a graphical session (DISPLAY or WAYLAND_DISPLAY)\n";

// Qt ends the process when no platform plugin can connect; say why in one line instead.
void On_Qt_Message(QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type != QtFatalMsg) return;
    std::fputs(No_Display, stderr);
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs(No_Display, stderr);
        return 1;
    }
    const QtMessageHandler previous = qInstallMessageHandler(On_Qt_Message);
    QApplication application(argc, argv);
    qInstallMessageHandler(previous);
    QGuiApplication::setDesktopFileName(DOTCLOCK_APP_ID);  // Wayland compositors match the menu entry by it
    return Run_Clock();
}
