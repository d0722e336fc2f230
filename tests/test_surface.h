// What the tests share about surfaces: the dialog ids they register them under,
// making one the surface the operations draw on, and random sizes and places.
#pragma once

#include <cstdint>
#include <random>

#include "surface/registry.h"
#include "surface/surface.h"

constexpr Dialog_Handle Test_Dialog = 4242;    // off-screen canvases, the frame step's surface
constexpr Dialog_Handle Window_Dialog = 4343;  // a window on the offscreen platform
constexpr Dialog_Handle X_Dialog = 4444;       // a window on a real X server

// Colours as the operations take them, 0x00BBGGRR.
constexpr int32_t Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, White = 0xFFFFFF;

// Registers target as (dialog, Surface_Control_Id) and attaches it: the
// operations of surface.h draw on it from now on.
inline void Draw_On(Surface::Target& target, Dialog_Handle dialog = Test_Dialog) {
    Surface::Register(dialog, Surface_Control_Id, &target);
    Surface::Attach(dialog, Surface_Control_Id, true);
}

// A whole number in [0, n) from random.
inline int Random_Below(std::mt19937& random, int n) {
    return static_cast<int>(random() % static_cast<uint32_t>(n));
}
