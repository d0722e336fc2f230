// The frame a window manager will draw around a window, asked before it is shown.
#pragma once

#include <QMargins>
#include <QWidget>

namespace Onscreen {

// The frame's left, top, right and bottom widths in the window's logical pixels,
// as the X window manager says it will draw them around top-level window (made
// native here, not yet shown), so the frame can be placed as X geometry means.
// No margins on other platforms, without a window manager, or from one that
// does not say within a moment.
QMargins Expected_Frame(QWidget* window);

}  // namespace Onscreen
