// What a registered surface does with the operations of surface.h: the registry
// hands each call to the target attached last. A Raster::Canvas draws them
// off-screen; the window's Surface_Widget hands them to a canvas it holds and shows its frames.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "surface/surface.h"

namespace Surface {

class Target {
public:
    virtual ~Target() = default;

    // False for a target that cannot draw (no memory for its images): it is never
    // attached, so nothing draws on it.
    virtual bool Allocated() const = 0;

    // The operations, in the target's logical pixels (see surface.h).
    virtual void Clear(int32_t colour) = 0;
    virtual void Polygon(std::span<const Point> points, int32_t outline, int32_t fill) = 0;
    virtual void Print(std::string_view text) = 0;
    virtual void Redraw() = 0;
    virtual void Set_Font(std::string_view face, int32_t points) = 0;
    virtual void Set_Color(int32_t foreground, int32_t background) = 0;
    virtual void Set_Pos(float x, float y) = 0;
    // The pending key, emptying the slot.
    virtual std::string Take_Key() = 0;
    // Called by Focus; a window takes the keyboard focus here.
    virtual void Take_Focus() {}
    // Whether a frame drawn now could be seen (a window may be hidden or covered).
    virtual bool Seen() const { return true; }
    // Whether the target takes a frame now (a window may cap its frames or wait for
    // the display server); asking may note that a frame was wanted.
    virtual bool Takes_Frame() { return true; }
    // Whether what is shown is still the last frame, whole, so a frame drawn from
    // the same view may be left out. Off-screen targets count every frame.
    virtual bool Keeps_Frame() const { return false; }
    // The picture grown to the window's shape, or 0 x 0: the standard picture.
    virtual Picture_Size Shaped_Picture() const { return {}; }
    // The earliest moment, in milliseconds of the steady clock, at which the target
    // may take its next frame: 0 for now; while the display server has yet to take
    // the last, the moment the wait for its word is given up (the word wakes the
    // clock sooner).
    virtual int64_t Next_Frame_Ms() { return 0; }
};

}  // namespace Surface
