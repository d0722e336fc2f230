// A plain X window for the end-to-end tests to hand to dotclock --window-id, as a
// screensaver daemon would, on DISPLAY's own X screen (":N.1" for the second).
// Usage: dotclock-x-window WIDTH HEIGHT [input-only|pixmap]
// Prints the window's id once it is mapped (or a pixmap's, made instead), then
// waits until it is killed.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

int main(int argc, char** argv) {
    const bool input_only = argc == 4 && std::string_view(argv[3]) == "input-only";
    const bool pixmap = argc == 4 && std::string_view(argv[3]) == "pixmap";
    if (argc != 3 && !input_only && !pixmap) {
        std::fprintf(stderr, "usage: dotclock-x-window WIDTH HEIGHT [input-only|pixmap]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "dotclock-x-window: no display\n");
        return 1;
    }
    const auto width = static_cast<unsigned>(std::atoi(argv[1]));
    const auto height = static_cast<unsigned>(std::atoi(argv[2]));
    if (pixmap) {
        std::printf("0x%lx\n", XCreatePixmap(display, DefaultRootWindow(display), width, height,
                                             static_cast<unsigned>(DefaultDepth(display, DefaultScreen(display)))));
        std::fflush(stdout);
        XSync(display, False);
        for (;;) pause();
    }
    XSetWindowAttributes none{};
    const Window window =
        input_only ? XCreateWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, InputOnly,
                                   CopyFromParent, 0, &none)
                   : XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0,
                                         WhitePixel(display, DefaultScreen(display)));
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent event; XNextEvent(display, &event) == 0 && event.type != MapNotify;) {
    }
    std::printf("0x%lx\n", window);
    std::fflush(stdout);
    for (;;) pause();
}
