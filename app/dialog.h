// The dialog's message callback: start-up of the clock, the tick, the ending.
#pragma once

#include <cstdint>

#include "surface/surface.h"

constexpr int32_t Tick_Timer_Id = 111;

extern Dialog_Handle Dialog;  // the one dialog window, from its creation on
extern int32_t Timer_Id;      // what Wake_At returned; 0: the dialog wakes no more

// Acts on WM_INITDIALOG (dot raster, the floor as Floor_At_Start says, the ticks'
// start, the first wake), WM_TIMER 111 and WM_PAINT (a wake: every tick due since
// the last runs, the last drawn where the surface takes it, or the last tick's
// frame where it could not be drawn then; the next wake is set for the next change
// of the picture, once the surface takes a frame), WM_KEYDOWN (the ticks due before
// the key run, undrawn; the next tick reads it), WM_DESTROY (no more wakes) and
// WM_COMMAND 9999 or 2 (end the dialog).
// Returns 0 for every message.
int32_t Dialog_Callback(Dialog_Handle dialog, uint32_t message, uintptr_t first, intptr_t second);

// The program: dot raster size, the dialog of Host::Dialog_Size with its surface,
// the glyph table, the modal run. Returns the exit code: 0, or 1 (with a line on
// stderr) when there was no memory for the surface.
int Run_Clock();
