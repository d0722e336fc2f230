// The X window a screensaver draws into: its size, and the X screen it lies on.
#include "window/foreign_window.h"

#include <QByteArray>
#include <QGuiApplication>
#include <X11/Xlib.h>
#include <cstdio>

namespace Onscreen {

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

// Whether id names a drawable that is no window: a pixmap, which has a geometry.
bool Is_Pixmap(Display* display, uint64_t id) {
    const auto previous = XSetErrorHandler(Ignore_X_Error);
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    const bool drawable = XGetGeometry(display, static_cast<Drawable>(id), &root, &x, &y, &width, &height, &border,
                                       &depth) != 0;
    XSync(display, False);
    XSetErrorHandler(previous);
    return drawable;
}

std::string Window_Name(uint64_t id) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(id));
    return hex;
}

// One connection for every lookup, opened by the first: an error about a window that
// is not there stays on it, and it stays open, as an X server whose last client goes
// resets, and Qt could knock just then.
Display* Lookup_Display() {
    static Display* const display = XOpenDisplay(nullptr);
    return display;
}

// The X screen Qt makes its windows on, where Aim_At_Screen_Of chose one other than
// the lookup connection's default; -1 otherwise.
int Aimed_Screen = -1;

int Qt_Screen(Display* display) { return Aimed_Screen >= 0 ? Aimed_Screen : DefaultScreen(display); }

}  // namespace

void Aim_At_Screen_Of(uint64_t id) {
    Display* display = Lookup_Display();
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
            Aimed_Screen = screen;
        }
    }
}

bool Foreign_Window_Size(uint64_t& id, QSize& size, std::string& error) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        error = "drawing into another window needs X11 (the platform is " +
                QGuiApplication::platformName().toStdString() + ")";
        return false;
    }
    Display* display = Lookup_Display();
    if (!display) {
        error = "cannot open the X display to find the window";
        return false;
    }
    const int qt_screen = Qt_Screen(display);
    if (id == 0) id = RootWindow(display, qt_screen);
    XWindowAttributes attributes{};
    const bool found = Attributes_Of(display, id, attributes);
    if (!found || attributes.width < 1 || attributes.height < 1) {
        error = !found && Is_Pixmap(display, id)
                    ? Window_Name(id) + " is an X pixmap, not a window: a screensaver draws into a window"
                    : "no X window " + Window_Name(id) + " to draw into";
        return false;
    }
    if (attributes.c_class == InputOnly) {
        error = "X window " + Window_Name(id) + " takes input only: nothing can be drawn into it";
        return false;
    }
    // A window of ours can only go inside one on its own X screen.
    if (const int screen = XScreenNumberOfScreen(attributes.screen); screen != qt_screen) {
        error = "X window " + Window_Name(id) + " is on X screen " + std::to_string(screen) + ", not on " +
                std::to_string(qt_screen);
        return false;
    }
    size = QSize(attributes.width, attributes.height);
    return true;
}

}  // namespace Onscreen
