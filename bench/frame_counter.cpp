// Counts the frames of one X window as the X server sees them: one DAMAGE
// report per change of its contents. Usage: dotclock-frame-counter WINDOW SECONDS
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: dotclock-frame-counter WINDOW SECONDS\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    int event_base = 0, error_base = 0;
    if (!display || !XDamageQueryExtension(display, &event_base, &error_base)) {
        std::fprintf(stderr, "dotclock-frame-counter: no display with the DAMAGE extension\n");
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const double seconds = std::atof(argv[2]);
    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    XSync(display, False);

    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    long frames = 0;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (Clock::now() < end) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == event_base + XDamageNotify) {
                ++frames;
                XDamageSubtract(display, damage, None, None);  // re-arm: the next change reports again
            }
        }
        XFlush(display);
        poll(&connection, 1, 5);
    }
    std::printf("%.1f\n", frames / seconds);
    XDamageDestroy(display, damage);
    XCloseDisplay(display);
    return 0;
}
