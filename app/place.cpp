// Screens by number or name, the X window a screensaver draws into, and SIGTERM as a message.
#include "app/place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <X11/Xlib.h>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

#include "app/host.h"

namespace Host {

QScreen* Find_Screen(const std::string& name) {
    if (name.empty()) return QGuiApplication::primaryScreen();
    const QList<QScreen*> screens = QGuiApplication::screens();
    bool number = false;
    const int index = QString::fromStdString(name).toInt(&number);
    if (number) return index >= 0 && index < screens.size() ? screens[index] : nullptr;
    for (QScreen* screen : screens)
        if (screen->name().toStdString() == name) return screen;
    return nullptr;
}

std::string Screens_Named(const std::string& name) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::string numbers;
    int count = 0;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens[i]->name().toStdString() != name) continue;
        numbers += (count++ ? ", " : "") + std::to_string(i);
    }
    return count > 1 ? numbers : std::string();
}

std::string Screen_List() {
    std::string list;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QRect g = screens[i]->geometry();
        list += std::to_string(i) + " " + screens[i]->name().toStdString() + " " + std::to_string(g.width()) +
                "x" + std::to_string(g.height()) + (g.x() < 0 ? "" : "+") + std::to_string(g.x()) +
                (g.y() < 0 ? "" : "+") + std::to_string(g.y()) +
                (screens[i] == QGuiApplication::primaryScreen() ? " primary" : "") + "\n";
    }
    return list;
}

namespace {

int Ignore_X_Error(Display*, XErrorEvent*) { return 0; }

// False where there is no window id; an error about it stays here.
bool Attributes_Of(Display* display, uint64_t id, XWindowAttributes& attributes) {
    const auto previous = XSetErrorHandler(Ignore_X_Error);
    const bool found = XGetWindowAttributes(display, static_cast<Window>(id), &attributes) != 0;
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}

std::string Window_Name(uint64_t id) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(id));
    return hex;
}

// A connection of our own, so an error about a window that is not there stays here.
Display* Own_Display() {
    static Display* const display = XOpenDisplay(nullptr);
    return display;
}

}  // namespace

void Aim_At_Screen_Of(uint64_t id) {
    static Display* const display = XOpenDisplay(nullptr);
    if (!display) return;  // Qt says what is wrong with the display
    XWindowAttributes attributes{};
    const bool found = Attributes_Of(display, id, attributes);
    const int screen = found ? XScreenNumberOfScreen(attributes.screen) : DefaultScreen(display);
    if (screen != DefaultScreen(display)) {
        // host:display.screen, with that window's screen
        std::string name = DisplayString(display);
        const size_t colon = name.rfind(':');
        if (colon != std::string::npos) {
            const size_t dot = name.find('.', colon);
            if (dot != std::string::npos) name.erase(dot);
            qputenv("DISPLAY", QByteArray::fromStdString(name + "." + std::to_string(screen)));
        }
    }
    // Left open: an X server whose last client goes resets, and Qt could knock then.
}

bool Foreign_Window_Size(uint64_t& id, QSize& size, std::string& error) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        error = "drawing into another window needs X11 (the platform is " +
                QGuiApplication::platformName().toStdString() + ")";
        return false;
    }
    Display* display = Own_Display();
    if (!display) {
        error = "cannot open the X display to find the window";
        return false;
    }
    if (id == 0) id = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    const bool found = Attributes_Of(display, id, attributes);
    if (!found || attributes.width < 1 || attributes.height < 1) {
        error = "no X window " + Window_Name(id) + " to draw into";
        return false;
    }
    if (attributes.c_class == InputOnly) {
        error = "X window " + Window_Name(id) + " takes input only: nothing can be drawn into it";
        return false;
    }
    // A window of ours can only go inside one on its own X screen.
    if (const int screen = XScreenNumberOfScreen(attributes.screen); screen != DefaultScreen(display)) {
        error = "X window " + Window_Name(id) + " is on X screen " + std::to_string(screen) + ", not on " +
                std::to_string(DefaultScreen(display));
        return false;
    }
    size = QSize(attributes.width, attributes.height);
    return true;
}

namespace {

int Terminate_Pipe[2] = {-1, -1};

void On_Terminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(Terminate_Pipe[1], &byte, 1);  // all a handler may do
}

}  // namespace

void On_Terminate(void (*action)()) {
    if (Terminate_Pipe[0] >= 0 || socketpair(AF_UNIX, SOCK_STREAM, 0, Terminate_Pipe) != 0) return;
    auto* notifier = new QSocketNotifier(Terminate_Pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [action, notifier] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read_bytes = read(Terminate_Pipe[0], &byte, 1);
        notifier->setEnabled(false);
        action();
    });
    struct sigaction handling {};
    handling.sa_handler = On_Terminate;
    sigemptyset(&handling.sa_mask);
    handling.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &handling, nullptr);
}

}  // namespace Host
