// The frame step: camera and animation state, automatic motion and key commands.
// Plain code with no window in it, so tests and dotclock-snap run the very same ticks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "dottext/dottext.h"
#include "mesh/mesh.h"
#include "settings/clock_settings.h"
#include "surface/surface.h"

// Rotation angles about the x, y and z axes, degrees. Set up to -346, 1, 42.
extern float Temp_Mouse_x;
extern float Temp_Mouse_y;
extern float Temp_Mouse_z;
// Animation clock: 0 means "set everything up on the next step"; each step adds
// Spin_Step (0.005).
extern float Spin_Time;
// 1 stops the automatic zoom and wobble (keys still act).
extern int32_t Paused;
// 1: each time the zoom wraps, Spin_Time goes back to 1, so the motion never
// speeds up. 0 (the default): it speeds up for ever.
extern int32_t Calm_Motion;
// Not 0: Start_Ticks turns the floor on (Quick_Mode 0) rather than off.
extern int32_t Floor_At_Start;
// 1: the automatic motion swings the view gently about the front view, so the
// sign stays upright, whole and large; 0 (the default): the growing zoom and wobble.
extern int32_t Readable_Motion;

// Sets the program-wide settings from one record, before Start_Ticks.
void Set_Clock_Settings(const Clock_Settings& settings);

// What the dialog sets before its first tick: an empty dot raster of the
// start-up size, and the floor off unless Floor_At_Start asks for it on.
void Start_Ticks();

// The frame step's state and the view it writes as before the first tick, and
// the settings of a plain run, for a fresh start in tests and benchmarks.
void Reset_Frame_Step();

// One tick after the banner and dot raster are ready: set-up when Spin_Time is 0,
// automatic motion, scene rebuild through mesh text, normals, one key, frame.
// Returns 1 when the key was Escape (no frame drawn), else 0. While the surface
// cannot be seen or takes no frame, neither scene nor frame is made; on a surface
// that keeps its frame, a scene or frame the same as the last one is not made
// again. The state moves on just the same.
int32_t Frame_Step(Dialog_Handle dialog, int32_t control_id, const Dot_Matrix& raster);

// The whole tick of the clock: banner from the clock, dot raster (while the
// surface can be seen and takes a frame), frame step.
// Returns the frame step's result (1: quit).
int32_t Clock_Step(Dialog_Handle dialog, int32_t control_id);
// A tick whose frame cannot be the last drawn: Clock_Step as for a surface that
// is not seen, the surface not asked.
int32_t Clock_Step_Unshown(Dialog_Handle dialog, int32_t control_id);
// ticks such ticks that find no key, after a Clock_Step or Clock_Step_Unshown on
// the same surface: what they leave is what as many Clock_Step_Unshown would.
// before_tick(i) is called before the i-th (from 0), for the clocks it reads; while
// the motion is still and no count is shown, the motion's counters move by
// arithmetic and it is not called.
void Clock_Steps_Unshown(Dialog_Handle dialog, int32_t control_id, int64_t ticks,
                         const std::function<void(int64_t)>& before_tick);

// Between ticks, once the surface can show a frame again: the frame of the state
// the last tick left, where that tick could not draw it. The state stays as it is;
// nothing is drawn before the first tick, nor again for a frame the surface keeps.
int32_t Frame_Catch_Up(Dialog_Handle dialog, int32_t control_id, const Dot_Matrix& raster);
// The same with the banner and dot raster from the clock.
int32_t Clock_Catch_Up(Dialog_Handle dialog, int32_t control_id);

// Light_Dir = (-x, -y, -z).
void Set_Light_Dir(int32_t x, int32_t y, int32_t z);

// Applies one key text to the view state; returns 1 for Escape, else 0.
int32_t Apply_Key(const std::string& key);

// What the keys do, in plain words, and the warning about the growing zoom: the
// end of both programs' --help.
extern const char* const Keys_In_Words;
