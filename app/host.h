// The Host layer: a dialog window and its drawing surface (one window a screen
// under --screen all, all drawn as one), a modal loop that delivers messages to
// one callback, and window timers. Qt-free interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "surface/surface.h"

// Messages the dialog callback receives.
enum Dialog_Message : uint32_t {
    WM_DESTROY = 2,       // the window is being destroyed
    WM_PAINT = 15,        // the surface can show a frame again (the display server took the last, or it is seen again)
    WM_KEYDOWN = 256,     // a key or a new size is about to reach the surface: the ticks due before it run first
    WM_INITDIALOG = 272,  // once, before the window is shown
    WM_COMMAND = 273,     // low 16 bits of first: control or command id (9999 click, 2 cancel)
    WM_TIMER = 275,       // first: the timer id
};

constexpr int32_t IDCANCEL = 2;
constexpr int32_t Default_Position = static_cast<int32_t>(0x80000000u);  // centre on the screen

using Dialog_Procedure = int32_t (*)(Dialog_Handle dialog, uint32_t message, uintptr_t first,
                                     intptr_t second);

namespace Host {

// A hidden top-level window whose inside is width x height pixels (a window
// manager may frame a placed window; full screen and foreign windows have no
// frame). x, y: the inside's position, or Default_Position to centre it. Returns 0 when no
// window could be made (no application object). units, owner, style and
// extended_style are taken and left to Qt: the placement decides the window's kind.
Dialog_Handle NewDialog(int32_t units, Dialog_Handle owner, std::string_view caption, int32_t x,
                        int32_t y, int32_t width, int32_t height, uint32_t style,
                        uint32_t extended_style);

// Lays the drawing surface control_id over (x, y, width, height) of the dialog;
// Surface::Attach(dialog, control_id) finds it. A left click on it reaches the
// callback as WM_COMMAND with control_id, whatever style says, except in an
// ordinary window, where clicks focus and move it (text, style and
// extended_style are taken and left to Qt). False when the dialog does not exist
// or there was no memory for the surface's images.
bool AddSurface(Dialog_Handle dialog, int32_t control_id, std::string_view text, int32_t x,
                int32_t y, int32_t width, int32_t height, uint32_t style, uint32_t extended_style);

// Sends WM_INITDIALOG, shows the window as placed (covering the screen, as a
// window, or inside the foreign window) and delivers its
// messages to procedure until it is destroyed; returns after WM_DESTROY.
void ShowModal(Dialog_Handle dialog, Dialog_Procedure procedure);

// Destroys the window (WM_DESTROY is delivered within this call) and lets
// ShowModal return. Later calls for the same dialog do nothing.
void EndDialog(Dialog_Handle dialog, int32_t result);

// Width and height in pixels of where the dialog goes (see Place in place.h): the screen
// it covers, the window's inside, or the window it draws into.
void Dialog_Size(int32_t& width, int32_t& height);

// Starts a periodic timer that sends WM_TIMER with id every period_ms to the
// dialog; returns id, or 0 when the dialog does not exist or id is 0.
int32_t SetTimer(Dialog_Handle window, int32_t id, int32_t period_ms);

// Sends WM_TIMER with id once, at at_ms on Read_Wake_Clock (at once where that has
// passed), in place of any timer with that id; none for Never_Ms. Returns id, or 0
// when the dialog does not exist or id is 0.
int32_t Wake_At(Dialog_Handle window, int32_t id, int64_t at_ms);

// Stops the timer; no WM_TIMER with that id follows. Returns false if none ran.
bool KillTimer(Dialog_Handle window, int32_t id);

}  // namespace Host
