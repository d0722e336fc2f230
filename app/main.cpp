// dotclock: the time of day as a 3D dot-matrix sign, full screen, in a window, or as a screensaver.
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "app/dialog.h"
#include "app/frame_step.h"
#include "app/host.h"

namespace {

constexpr const char* No_Display =
    "dotclock: cannot open a display; run it in a graphical session (DISPLAY or WAYLAND_DISPLAY)\n";

// Qt ends the process when no platform plugin can connect; say why in one line instead.
void On_Qt_Message(QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type != QtFatalMsg) return;
    std::fputs(No_Display, stderr);
    std::_Exit(1);
}

// The installed icon, or the one built in where none is installed.
QIcon Clock_Icon() {
    QIcon built_in;
    for (const int size : {16, 32, 48, 64, 128, 256})
        built_in.addFile(QString(":/dotclock/dotclock-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme("dotclock", built_in);
}

int Bad_Command_Line(const std::string& error) {
    std::fprintf(stderr, "dotclock: %s (see --help)\n", error.c_str());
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
    placement.fit = options.Fit;
    placement.screen = options.Screen;
    placement.foreign = options.Root ? 0 : options.Window_Id;
    return placement;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    std::string error;
    const auto options = Parse_Clock_Options(arguments, std::getenv("XSCREENSAVER_WINDOW"), error);
    if (!options) return Bad_Command_Line(error);
    if (options->Help || options->Version) {  // no display needed
        std::fputs(options->Help ? Clock_Usage : "dotclock " DOTCLOCK_VERSION "\n", stdout);
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !Names_Platform(arguments)) {
        std::fputs(No_Display, stderr);
        return 1;
    }
    const QtMessageHandler previous = qInstallMessageHandler(On_Qt_Message);
    QApplication application(argc, argv);
    qInstallMessageHandler(previous);
    QGuiApplication::setDesktopFileName(DOTCLOCK_APP_ID);  // Wayland compositors match the menu entry by it
    QApplication::setWindowIcon(Clock_Icon());
    if (options->List_Screens) {
        std::fputs(Host::Screen_List().c_str(), stdout);
        return 0;
    }
    if (!Host::Place(Placement_Of(*options), error)) return Bad_Command_Line(error);
    Calm_Motion = options->Calm ? 1 : 0;
    if (options->Place == Clock_Options::Where::Foreign_Window)  // how a screensaver is stopped
        Host::On_Terminate([] { Host::EndDialog(Dialog, 0); });
    return Run_Clock();
}
