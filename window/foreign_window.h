// The X window a screensaver draws into (--window-id, --root, XSCREENSAVER_WINDOW).
#pragma once

#include <QSize>
#include <cstdint>
#include <string>

namespace Onscreen {

// Before Qt starts: where X window id lies on another X screen than DISPLAY's
// own, DISPLAY is set to that screen, so Qt's windows are made where it is.
void Aim_At_Screen_Of(uint64_t id);

// The size of X window id (0: the root window of the default screen). False, with
// error set, when the platform is not X11, there is no such window, it takes
// input only, or it is on another X screen than Qt's.
bool Foreign_Window_Size(uint64_t& id, QSize& size, std::string& error);

}  // namespace Onscreen
