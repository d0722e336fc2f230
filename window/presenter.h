// How a window's finished frames reach the screen: one presenter per display back end.
#pragma once

#include <optional>

#include "raster/canvas.h"

namespace Onscreen {

// The ways a frame can go to the screen.
enum class Route {
    Qt_Paint,         // painted by Qt into its backing store
    X_Shared,         // copied by the X server from the canvas's image in shared memory
    X_Paced,          // shown by X Present from that memory, at the screen's refresh
    Wayland_Buffers,  // drawn into the compositor's own buffers
};

// Chosen once, by platform, when the window's surface is made. Present (from
// Raster::Presenter) takes each finished frame; Wait_Until_Read holds off the
// canvas's drawing while the display server may still read the image.
class Presenter : public Raster::Presenter {
public:
    // The next frame repaints everything, bars too: the window may hold nothing of ours.
    virtual void Want_Whole() = 0;
    // The canvas takes a new size or scale; a presenter whose memory it draws into makes that anew.
    virtual void Reshape(Raster::Canvas& canvas, int width, int height, double device_pixel_ratio) {
        canvas.Reshape(width, height, device_pixel_ratio);
    }
    // The whole window shown again from the image, where it can be now (after a
    // resize or a new scale).
    virtual void Show_Whole() = 0;
    // The widget was shown: its native window may be new.
    virtual void Shown() {}
    // Whether it has room for a frame now: none while the last is on its way by X
    // Present, or while the compositor holds every buffer.
    virtual bool Ready() { return true; }
    // Whether another window covers ours wholly, where the window system says so.
    virtual bool Covered() const { return false; }
    // Where frames go to a surface of the presenter's own, not the widget's window
    // (which is then never shown): whether the compositor shows that one now.
    virtual std::optional<bool> Own_Surface_Seen() const { return std::nullopt; }
    // How frames go now, and whether the last one has not yet reached the screen.
    virtual Route Frame_Route() const = 0;
    virtual bool Frame_In_Flight() const { return false; }
};

}  // namespace Onscreen
