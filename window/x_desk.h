// X11: a window made part of the desktop, and whether a compositing or window manager runs.
#pragma once

#include <QScreen>
#include <QWidget>

namespace Onscreen {

// Whether a compositing manager owns the X screen that screen lies on (null:
// DISPLAY's) (_NET_WM_CM_S<screen>): only then can a window be see-through.
// False off X11.
bool X_Compositing(const QScreen* screen);
// Whether a window manager owns that X screen (WM_S<screen>). False off X11.
bool X_Window_Manager(const QScreen* screen);

// Makes top-level window (made native here, not yet shown) a desk clock's, as
// EWMH window managers read it: the desktop's type, below the others, on every
// workspace, in no taskbar or pager; unless clickable, the pointer passes
// through it (an empty input shape). Nothing off X11.
void Make_X_Desk(QWidget* window, bool clickable);

}  // namespace Onscreen
