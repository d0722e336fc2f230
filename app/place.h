// Where the Host's dialog goes: full screen on a screen chosen by number or name,
// a window, or inside another program's X window.
#pragma once

#include <QRect>
#include <QSize>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/placement.h"

class QScreen;

namespace Host {

// The record of settings/placement.h, in the Host layer's own words.
using ::Placement;
using ::All_Screens;

// Checks placement against the screens and windows there are and keeps it for
// the next NewDialog, a window brought down to its screen's free area. False, with
// error set to one line, when its screen or window does not exist, its screen name
// is shared, or the window cannot be drawn into.
bool Place(const Placement& placement, std::string& error);

// The largest inside a window on the chosen screen may have: the screen's area
// that panels and docks leave free.
QSize Largest_Window();

// Whether the clock goes full screen on every screen, one window each.
bool Every_Screen();

// What Place kept, and what it found: the screen the dialog goes on (null if
// none; the primary for every screen), that screen's geometry (640x480 where there is none), the X window drawn
// into (the root found for 0) and its size.
const Placement& Chosen();
QScreen* Chosen_Screen();
QRect Chosen_Screen_Rect();
uint64_t Foreign_Window();
QSize Foreign_Size();
// Where the dialog lies inside a foreign window of that size: all of it, or at most
// the size of its screen (all monitors of its X screen), centred, so a huge window
// costs no more than a screen.
QRect Foreign_Area(QSize window);
// Whether the picture is fitted to the dialog rather than drawn 1:1.
bool Fitted();

// Bits per pixel of the screen the placed dialog goes on (24 where none is known).
int Chosen_Depth();

// The screen named by its number in the screen list or its name; the primary
// for "". Null when there is none such.
QScreen* Find_Screen(const std::string& name);
// The numbers of the screens called name ("0, 2"), when more than one is; else "".
std::string Screens_Named(const std::string& name);

// The screens, one a line: number, name, geometry, and "primary" for the primary.
std::string Screen_List();

}  // namespace Host
