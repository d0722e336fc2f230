// X11: a top-level window's map request, asked again while nobody has taken it.
#pragma once

#include <QWidget>

namespace Onscreen {

// A window shown while a window manager starts may have its map request taken by
// a manager not yet ready, which then never maps nor manages it: the window stays
// unmapped for good, and Qt never asks again. From now on, while the X window
// (shown) is unmapped and no window manager has taken it (no WM_STATE), asks X to
// map it again, at growing intervals and for a bounded time, so each ask reaches
// the manager that runs by then, or maps it where none runs. Stops once it is
// mapped or taken (a manager may keep it unmapped, on another workspace or
// minimised), hidden, or the time is up; the clock runs on meanwhile. Nothing off
// X11, nor for a window the manager never sees (override-redirect).
void Map_Until_Taken(QWidget* window);

}  // namespace Onscreen
