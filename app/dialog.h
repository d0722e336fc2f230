// The dialog's message callback: start-up of the clock, the tick, the ending.
#pragma once

#include <cstdint>

#include "surface/surface.h"

constexpr int32_t Tick_Timer_Id = 111;
constexpr int32_t Tick_Period_Ms = 10;

extern Dialog_Handle Dialog;  // the one dialog window, from its creation on
extern int32_t Timer_Id;      // what SetTimer returned; 0: no timer runs

// Acts on WM_INITDIALOG (dot raster, the floor as Floor_At_Start says, timer),
// WM_TIMER 111 (one tick), WM_PAINT (the frame a tick could not draw, drawn as
// soon as the surface takes it), WM_DESTROY (stop the timer) and WM_COMMAND 9999
// or 2 (end the dialog).
// Returns 0 for every message.
int32_t Dialog_Callback(Dialog_Handle dialog, uint32_t message, uintptr_t first, intptr_t second);

// The program: dot raster size, the dialog of Host::Dialog_Size with its surface,
// the glyph table, the modal run. Returns the exit code: 0, or 1 (with a line on
// stderr) when there was no memory for the surface.
int Run_Clock();
