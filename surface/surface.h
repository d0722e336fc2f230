// The drawing surface's operations, on the surface registered as (dialog, control
// id): a frame cleared, painted and shown, text printed, the pending key read.
// Qt-free, so the renderer and the frame step draw through it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Names one dialog window (or, for off-screen surfaces, any caller-chosen number).
using Dialog_Handle = std::intptr_t;

// The control id of the clock's one drawing surface in its dialog.
constexpr int32_t Surface_Control_Id = 9999;

namespace Surface {

// Key texts of the keys without a character of their own, as ReadKey returns
// them: the control character they type, or "\0" and the PC scan code.
namespace Key {
using namespace std::string_view_literals;
constexpr std::string_view Escape = "\x1B"sv, Enter = "\r"sv, Backspace = "\b"sv;
constexpr std::string_view Home = "\0G"sv, Up = "\0H"sv, Page_Up = "\0I"sv, Left = "\0K"sv;
constexpr std::string_view Right = "\0M"sv, End = "\0O"sv, Down = "\0P"sv, Page_Down = "\0Q"sv;
constexpr std::string_view Insert = "\0R"sv, Delete = "\0S"sv;
constexpr std::string_view F1 = "\0;"sv, F2 = "\0<"sv, F3 = "\0="sv, F4 = "\0>"sv, F5 = "\0?"sv;
constexpr std::string_view F6 = "\0@"sv, F7 = "\0A"sv, F8 = "\0B"sv, F9 = "\0C"sv, F10 = "\0D"sv;
constexpr std::string_view F11 = "\0W"sv, F12 = "\0X"sv;
}  // namespace Key

constexpr int32_t Transparent = -2;  // as a text background: leave the pixels under text alone

struct Point {
    float X = 0, Y = 0;  // pixels, origin top-left, y down
};

// A picture's width and height in logical pixels; 0 x 0 names the standard 1920x1080 one.
struct Picture_Size {
    int32_t Width = 0, Height = 0;
};

// All operations below act on the surface chosen by the last Attach; before the
// first Attach (or when the last Attach found nothing) they do nothing and
// ReadKey returns "".

// Selects the surface registered as (dialog, control_id). Every surface is
// buffered, whatever buffered says: nothing drawn reaches the screen before Redraw.
void Attach(Dialog_Handle dialog, int32_t control_id, bool buffered);

// Fills the whole image with colour (0x00BBGGRR).
void Clear(int32_t colour);

// Text font: height = points x vertical DPI / 72 pixels (nearest), weight 400;
// the line height becomes font height + external leading.
void SetFont(std::string_view face, int32_t points);

// Text colour and background (Transparent, or a colour filled behind the text).
void SetColor(int32_t foreground, int32_t background);

// Current text position in pixels (rounded to the nearest pixel, ties to even).
void SetPos(float x, float y);

// Draws Windows-1252 text with its top-left corner at the current position, then
// moves the position to x = 0, one line height down.
void Print(std::string_view text);

// Fills the polygon (non-zero winding) with fill and outlines it one pixel wide
// with outline. Points are rounded to the nearest pixel. 2 to 1024 points draw;
// other counts draw nothing. Non-finite coordinates draw nothing; huge ones are
// clipped, so no polygon costs more than one that covers the image.
void Polygon(std::span<const Point> points, int32_t outline, int32_t fill);

// Presents the whole image at once.
void Redraw();

// Gives the surface the keyboard focus.
void Focus();

// Whether a frame drawn now on surface (dialog, control_id) could be seen: false
// while its window is hidden, minimised or covered. True for an off-screen surface
// or none.
bool Seen(Dialog_Handle dialog, int32_t control_id);

// Whether surface (dialog, control_id) takes a frame now: false while its window
// waits out the frame cap or for the display server to take the last frame. True
// for an off-screen surface or none. Asking may note that a frame was wanted.
bool Takes_Frame(Dialog_Handle dialog, int32_t control_id);

// When surface (dialog, control_id) may take its next frame, in milliseconds of
// the steady clock (Target::Next_Frame_Ms): 0 for now, and for an off-screen
// surface or none.
int64_t Next_Frame_Ms(Dialog_Handle dialog, int32_t control_id);

// Whether surface (dialog, control_id) still holds its last frame whole, so that
// a frame of the same view may be left out. False for an off-screen surface (every
// frame counts there) or none.
bool Keeps_Frame(Dialog_Handle dialog, int32_t control_id);

// The picture surface (dialog, control_id) takes the shape of its window with:
// the standard picture grown along one side to the window's shape, so the
// readable view can fill that shape. 0 x 0 where the surface shows the standard
// picture (the default, and for no surface).
Picture_Size Shaped_Picture(Dialog_Handle dialog, int32_t control_id);

// Returns the pending key and empties the slot: "" for none, one Windows-1252
// character for a character key, or "\0" plus the PC scan code for a navigation
// or function key (Home 71 ... F12 88).
std::string ReadKey();

}  // namespace Surface
