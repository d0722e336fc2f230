// Where the Host's dialog goes: screens by number or name, X windows to draw into.
#pragma once

#include <QRect>
#include <cstdint>
#include <string>

class QScreen;

namespace Host {

// The screen named by its number in the screen list or its name; the primary
// for "". Null when there is none such.
QScreen* Find_Screen(const std::string& name);
// The numbers of the screens called name ("0, 2"), when more than one is; else "".
std::string Screens_Named(const std::string& name);

// Before Qt starts: where X window id lies on another X screen than DISPLAY's
// own, DISPLAY is set to that screen, so Qt's windows are made where it is.
void Aim_At_Screen_Of(uint64_t id);

// The size of X window id (0: the root window of the default screen). False, with
// error set, when the platform is not X11, there is no such window, it takes
// input only, or it is on another X screen than Qt's.
bool Foreign_Window_Size(uint64_t& id, QSize& size, std::string& error);

}  // namespace Host
