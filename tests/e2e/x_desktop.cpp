// The desktop's side for the desk clock's end-to-end tests, on DISPLAY's screen.
// Usage: dotclock-x-desktop wallpaper RRGGBB   the root's picture one colour, as a
//                                               wallpaper setter leaves it for compositors
//        dotclock-x-desktop compositing        exits 0 while a compositing manager runs
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    const std::string_view mode = argc >= 2 ? argv[1] : "";
    if (!((mode == "wallpaper" && argc == 3) || (mode == "compositing" && argc == 2))) {
        std::fprintf(stderr, "usage: dotclock-x-desktop wallpaper RRGGBB | compositing\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "dotclock-x-desktop: no display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    if (mode == "compositing") {
        const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
        const bool owned = XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
        XCloseDisplay(display);
        return owned ? 0 : 1;
    }
    // A compositing manager paints the root from the pixmap these properties name,
    // not from the root's background: both get the one picture.
    const auto width = static_cast<unsigned>(DisplayWidth(display, screen));
    const auto height = static_cast<unsigned>(DisplayHeight(display, screen));
    const Pixmap pixmap = XCreatePixmap(display, root, width, height, static_cast<unsigned>(DefaultDepth(display, screen)));
    XGCValues values{};
    values.foreground = std::strtoul(argv[2], nullptr, 16);  // TrueColor 24-bit: the pixel is the colour
    const GC context = XCreateGC(display, pixmap, GCForeground, &values);
    XFillRectangle(display, pixmap, context, 0, 0, width, height);
    XFreeGC(display, context);
    for (const char* property : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID", "_XSETROOT_ID"})
        XChangeProperty(display, root, XInternAtom(display, property, False), XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pixmap), 1);
    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    XSetCloseDownMode(display, RetainPermanent);  // the pixmap outlives us, as a wallpaper's does
    XCloseDisplay(display);
    return 0;
}
