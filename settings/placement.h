// Where dotclock's dialog goes, and how often it is drawn: one record, filled by
// the options and kept by the Host layer's Place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The screen name that asks for a clock on every screen.
constexpr std::string_view All_Screens = "all";

// Where the next dialog goes. The default: borderless, full screen on the
// primary screen, the picture fitted to it.
struct Placement {
    enum class Kind { Full_Screen, Window, Foreign } kind = Kind::Full_Screen;
    int32_t width = 0, height = 0;  // Window: its inside
    bool positioned = false;        // Window: its frame at x, y on its screen rather than centred
    int32_t x = 0, y = 0;           // from the screen's left and top edge, or its right and bottom
    bool x_from_right = false, y_from_bottom = false;
    bool above = false;             // Window: kept above other windows
    bool borderless = false;        // Window: no frame from the window manager
    // Wayland: the compositor's layer (wlr-layer-shell) the clock goes on, a Window's
    // geometry anchoring it, Full_Screen covering its output; None: an ordinary window.
    enum class Layer { None, Background, Bottom, Top, Overlay } layer = Layer::None;
    bool desk = false;              // Window: part of the desktop, below the others, on every workspace
    bool clickable = false;         // Window: a desk takes the pointer rather than passing it through
    bool transparent = false;       // Window: see-through round the sign where a compositor runs
    int fps = 0;                    // the most frames drawn a second; 0: no cap
    bool fit = true;                // the picture scaled to the window; always in a Window or Foreign
    std::string screen;             // the screen covered, or a Window's; a number or a name; empty: the
                                    // primary; All_Screens: Full_Screen on each
    uint64_t foreign = 0;           // Foreign: the X window drawn into (no keys, no clicks); 0: the root
};
