// The frame step: set-up, automatic motion, the scene rebuilt each tick, key commands.
#include "frame/frame_step.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "frame/count_step.h"
#include "mesh/mesh.h"
#include "render/render.h"

float Temp_Mouse_x = 0;
float Temp_Mouse_y = 0;
float Temp_Mouse_z = 0;
float Spin_Time = 0;
int32_t Paused = 0;
int32_t Calm_Motion = 0;
int32_t Floor_At_Start = 0;
int32_t Readable_Motion = 0;

namespace {

// Every expression of the step runs in Extended_Real, stored back as float.
constexpr float Spin_Step = 0.005f;  // added to Spin_Time on every step
constexpr Extended_Real Zoom_Gain = 10;
constexpr Extended_Real Zoom_Wrap = 30000;
constexpr float Wobble_Y = 0.1f;
constexpr float Wobble_X = 0.2f;
constexpr int32_t Cell = 40;       // floor tile edge and dot pitch, also the floor height
constexpr float Zoom_In = 1.1f;
constexpr float Zoom_Out = 0.9f;
constexpr Extended_Real Least_Zoom = 100;
// In our own motions (readable, calm) keys and swings keep the zoom below this, as
// - keeps it above Least_Zoom: far past a blank picture, yet never infinite.
constexpr Extended_Real Most_Zoom = 1e6;
constexpr Extended_Real Move_Step = 10;     // camera offsets and the x angle
constexpr Extended_Real Depth_Step = 100;
constexpr Extended_Real Turn_Step = 1;      // y and z angles

// The readable motion: each value swings on a sine of its own slow period, as a
// function of its own clock, which unlike the float Spin_Time keeps its pace for
// years (0.5 a second at 100 ticks a second). The turns stay far inside 30
// degrees of the front view, and small enough that the sign, its written cells
// centred, fills 70% to 90% of the picture's width in every look: the odd
// seconds' lit part (14 of 18 characters) is 13% narrower than the even ones' (16).
struct Swing {
    Extended_Real amplitude, rate, phase;
    Extended_Real At(Extended_Real time) const { return amplitude * std::sin(rate * time + phase); }
};
constexpr Swing Swing_X{8, 0.6614L, -0.7L};  // tilt, 19 s a period
constexpr Swing Swing_Y{8, 0.4189L, 0.9L};   // turn about the upright, 30 s
constexpr Swing Swing_Z{3, 0.3065L, 0.4L};   // roll, 41 s
// The zoom breathes by a factor of exp(+-0.03) about 3500 (3397 to 3607), 24 s
// a breath: slower than the first sweep of the growing zoom (9 s).
constexpr Swing Swing_Zoom{0.03L, 0.5236L, -1.2L};
constexpr Extended_Real Readable_Zoom = 3500;
constexpr Extended_Real Readable_Distance = 8100;  // the camera's Z
int64_t Readable_Ticks = 0;  // steps since the set-up

// The sign's rows and columns: the dot raster's, or the least sign's before there is one.
int32_t Sign_Rows(const Dot_Matrix& raster) { return raster.Last_Row < 0 ? Raster_Rows : raster.Last_Row; }
int32_t Sign_Columns(const Dot_Matrix& raster) { return raster.Last_Column < 0 ? Raster_Columns : raster.Last_Column; }

// The columns of the first and the last cell the banner writes in (a lit dot's
// cell, from its first column to its last glyph column, 0 the first), or -1s.
struct Written_Cells {
    int32_t first = -1, last = -1;
    int32_t Columns() const { return first < 0 ? 0 : last - first + 1; }
};
Written_Cells Written_Cells_Of(const Dot_Matrix& raster) {
    constexpr int32_t cell_columns = Glyph_Columns + 1;
    int32_t first = -1, last = -1;
    for (int32_t column = 1; column <= raster.Last_Column; ++column)
        for (int32_t row = 1; row <= raster.Last_Row; ++row)
            if (raster(row, column) == 1) {
                if (first < 0) first = column;
                last = column;
                break;
            }
    if (first < 0) return {};
    return {(first - 1) / cell_columns * cell_columns, (last - 1) / cell_columns * cell_columns + Glyph_Columns - 1};
}

// The readable view is aimed at a picture and at a sign in it. The zoom of the
// set-up fits the time text's sign, whose looks write 16 characters' cells
// (even seconds), filling 82% to 88% of the width, or 14 (odd), 71.8% to 77%: a
// look writing from Least_Look_Share to Most_Look_Share of the columns aimed at
// fills 70% to 90%. A sign whose look leaves that is aimed at anew, between the
// narrowest and the widest look seen, so that every look stays within (the looks
// of a text of 5 characters or more can); where they cannot, each look as it comes.
constexpr Extended_Real Widest_Look_Columns = 16 * (Glyph_Columns + 1) - 1;
constexpr Extended_Real Least_Look_Share = 0.855L, Most_Look_Share = 1.015L;
struct Look_Range {
    Extended_Real narrowest = INFINITY, widest = 0;
};
Look_Range Seen_Looks;  // the written columns of the looks seen since the set-up

// The columns to aim at for a look writing written columns, given the columns aimed at.
Extended_Real Columns_To_Aim(Extended_Real written, Extended_Real aimed) {
    Seen_Looks = {std::min(Seen_Looks.narrowest, written), std::max(Seen_Looks.widest, written)};
    if (written >= aimed * Least_Look_Share && written <= aimed * Most_Look_Share) return aimed;
    if (Seen_Looks.narrowest * Most_Look_Share >= Seen_Looks.widest * Least_Look_Share)
        return std::sqrt(Seen_Looks.narrowest * Seen_Looks.widest / (Least_Look_Share * Most_Look_Share));
    Seen_Looks = {written, written};
    return written / (written < aimed * Least_Look_Share ? Least_Look_Share : Most_Look_Share);
}

// How far a sign's lit dots reach from its middle, up or down, and how far apart
// their top and bottom come, at the swings' widest, in world units at the
// camera's distance.
struct Sign_Height {
    Extended_Real reach = 0, extent = 0;
    bool operator==(const Sign_Height&) const = default;
    Sign_Height Or(const Sign_Height& other) const {
        return {std::max(reach, other.reach), std::max(extent, other.extent)};
    }
};
Sign_Height Sign_Height_Of(const Dot_Matrix& raster) {
    const Written_Cells written = Written_Cells_Of(raster);
    const Extended_Real top_edge = Extended_Real{-Cell} * Sign_Rows(raster) / 2 + Extended_Real{Cell} / 4;
    // Each written column's lit dots as one box: its middle, top and bottom edges
    // and depth, the written cells centred as Written_Middle_Shift has them.
    struct Column_Box {
        Extended_Real x, top, bottom, depth;
    };
    std::vector<Column_Box> boxes;
    for (int32_t column = written.first; column >= 0 && column <= written.last; ++column) {
        int32_t first_row = 0, last_row = 0;
        for (int32_t row = 1; row <= raster.Last_Row; ++row)
            if (raster(row, column + 1) == 1) {
                if (first_row == 0) first_row = row;
                last_row = row;
            }
        if (first_row == 0) continue;
        boxes.push_back({Extended_Real{Cell} * (column - Extended_Real(written.first + written.last) / 2),
                         top_edge + Extended_Real{Cell} * (first_row - 1),
                         top_edge + Extended_Real{Cell} * (last_row - 1) + Extended_Real{Cell} * 0.8L, Extended_Real(column)});
    }
    Sign_Height height;
    for (int turn = 0; turn < 8; ++turn) {
        const auto swung = [turn](const Swing& swing, int bit) {
            return static_cast<float>((turn >> bit & 1) != 0 ? swing.amplitude : -swing.amplitude);
        };
        const auto axis = [&](float x, float y, float z) {
            return Turned_Point({x, y, z}, swung(Swing_X, 0), swung(Swing_Y, 1), swung(Swing_Z, 2));
        };
        const Vertex_Record across = axis(1, 0, 0), down = axis(0, 1, 0), deep = axis(0, 0, 1);
        Extended_Real top = 0, bottom = 0;
        for (const Column_Box& box : boxes)
            for (const Extended_Real y : {box.top, box.bottom})
                for (const Extended_Real z : {Extended_Real{0}, box.depth}) {
                    const Extended_Real turned_y = box.x * across.Y + y * down.Y + z * deep.Y;
                    const Extended_Real turned_z = box.x * across.Z + y * down.Z + z * deep.Z;
                    const Extended_Real seen = turned_y * Readable_Distance / (Readable_Distance + turned_z);
                    top = std::min(top, seen);
                    bottom = std::max(bottom, seen);
                }
        height.reach = std::max({height.reach, -top, bottom});
        height.extent = std::max(height.extent, bottom - top);
    }
    return height;
}

// The time text's sign in its widest look, as the set-up's zoom fits it; 0s
// before the glyph table is built.
Sign_Height Time_Sign_Height() {
    static Sign_Height kept;
    if (kept.reach > 0 && kept.extent > 0) return kept;
    Dot_Matrix raster;
    Make_Dot_Raster(Glyph, u"*** 12-34-56 ***", raster);
    kept = Sign_Height_Of(raster);
    return kept;
}

// A picture grown to its window's shape (Surface::Shaped_Picture) shows the sign
// larger: as much as the picture is wider than the standard one, unless its
// height binds first (strips wider than about 7.7:1 for the time text). In the
// standard picture the time text's sign, tilted, reaches at most 116 pixels above
// the camera's point, which stands 520 below the top, and its stars standing
// high, 94 below: scaled for a picture Sign_Room high, it reaches 500 and 400. A
// sign whose dots reach farther, or come farther apart, is held to that reach
// and to that height from top to bottom.
constexpr Extended_Real Sign_Room = 250;
struct Aim_Record {
    Extended_Real width = Picture_Width, height = Picture_Height;
    Extended_Real columns = Widest_Look_Columns;  // the written columns aimed at
    int32_t rows = Glyph_Rows;
    Sign_Height sign;  // the highest of the rasters seen since the columns and rows were aimed at
    bool operator==(const Aim_Record&) const = default;
};
Aim_Record Readable_Aim;  // the picture and sign the readable view is aimed at
std::vector<int32_t> Measured_Raster;  // the dots Readable_Aim.sign last took in
Extended_Real Sign_Scale(const Aim_Record& aim) {
    const Extended_Real narrower = Widest_Look_Columns / aim.columns;
    const Sign_Height time = Time_Sign_Height(), highest = time.Or(aim.sign);
    const Extended_Real lower =
        time.reach > 0 && time.extent > 0 ? std::min(time.reach / highest.reach, time.extent / highest.extent) : 1;
    return std::min(aim.width / Picture_Width * narrower, aim.height / Sign_Room * lower);
}

// Moves the readable view from the picture and sign it was aimed at to the
// surface's and the raster's: the same middle, the sign scaled with the picture
// and to its own size, and what keys did kept.
void Aim_Readable_View(Dialog_Handle dialog, int32_t control_id, const Dot_Matrix& raster) {
    const Surface::Picture_Size size = Surface::Shaped_Picture(dialog, control_id);
    Aim_Record aim = Readable_Aim;
    std::tie(aim.width, aim.height) = size.Width > 0 && size.Height > 0
                                          ? std::pair{Extended_Real(size.Width), Extended_Real(size.Height)}
                                          : std::pair{Extended_Real{Picture_Width}, Extended_Real{Picture_Height}};
    aim.rows = Sign_Rows(raster);
    if (const Extended_Real written = Written_Cells_Of(raster).Columns(); written > 0)
        aim.columns = Columns_To_Aim(written, aim.columns);
    const bool aimed_anew = aim.columns != Readable_Aim.columns || aim.rows != Readable_Aim.rows;
    if (aimed_anew || raster.Cells != Measured_Raster) {  // once a look, not each tick
        aim.sign = Sign_Height_Of(raster).Or(aimed_anew ? Sign_Height{} : aim.sign);
        Measured_Raster = raster.Cells;
    }
    if (aim == Readable_Aim) return;
    Camera.X = static_cast<float>(Extended_Real{Camera.X} + (aim.width - Readable_Aim.width) / 2);
    Camera.Y = static_cast<float>(Extended_Real{Camera.Y} + (aim.height - Readable_Aim.height) / 2);
    Camera.Zoom = static_cast<float>(
        std::min(Most_Zoom, Extended_Real{Camera.Zoom} * Sign_Scale(aim) / Sign_Scale(Readable_Aim)));
    Readable_Aim = aim;
}
Extended_Real Readable_Time() { return 1 + Extended_Real(Readable_Ticks) * Extended_Real{Spin_Step}; }

// Whether the zoom has a ceiling: in our own motions; the growing zoom keeps none.
bool Bounded_Zoom() { return Readable_Motion != 0 || Calm_Motion != 0; }

void Set_Up_View() {
    if (Readable_Motion != 0) {
        Temp_Mouse_x = static_cast<float>(Swing_X.At(1));
        Temp_Mouse_y = static_cast<float>(Swing_Y.At(1));
        Temp_Mouse_z = static_cast<float>(Swing_Z.At(1));
        Camera = {950, 520, static_cast<float>(Readable_Distance), static_cast<float>(Readable_Zoom * std::exp(Swing_Zoom.At(1)))};
    } else {
        Temp_Mouse_x = -346;
        Temp_Mouse_y = 1;
        Temp_Mouse_z = 42;
        Camera = {950, 520, 8100, 800};
    }
    Spin_Time = 1;
    Readable_Ticks = 0;
    Readable_Aim = {};
    Seen_Looks = {};
    Measured_Raster.clear();
}

// Moves each value by its swing's change since the last step, so what keys did to
// it stays: the view swings about wherever the keys left it.
void Advance_Readable_Motion() {
    const Extended_Real before = Readable_Time();
    ++Readable_Ticks;  // runs while paused too, as Spin_Time does
    if (Paused != 0) return;
    const Extended_Real now = Readable_Time();
    const auto change = [&](const Swing& swing) { return swing.At(now) - swing.At(before); };
    Camera.Zoom = static_cast<float>(std::min(Most_Zoom, Extended_Real{Camera.Zoom} * std::exp(change(Swing_Zoom))));
    Temp_Mouse_z = static_cast<float>(Extended_Real{Temp_Mouse_z} + change(Swing_Z));
    Temp_Mouse_y = static_cast<float>(Extended_Real{Temp_Mouse_y} + change(Swing_Y));
    Temp_Mouse_x = static_cast<float>(Extended_Real{Temp_Mouse_x} + change(Swing_X));
}

void Advance_Motion() {
    Spin_Time = static_cast<float>(Extended_Real{Spin_Time} + Extended_Real{Spin_Step});
    if (Readable_Motion != 0) {
        Advance_Readable_Motion();
        return;
    }
    if (Paused != 0) return;
    Camera.Zoom = static_cast<float>(Extended_Real{Camera.Zoom} + Zoom_Gain * Extended_Real{Spin_Time});
    const float unwrapped = Camera.Zoom;
    Camera.Zoom = static_cast<float>(std::fmod(Extended_Real{Camera.Zoom}, Zoom_Wrap));
    const Extended_Real wobble = std::sin(Extended_Real{Spin_Time});
    Temp_Mouse_z = static_cast<float>(Extended_Real{Temp_Mouse_z} + 1 * wobble);
    Temp_Mouse_y = static_cast<float>(Extended_Real{Temp_Mouse_y} + Extended_Real{Wobble_Y} * wobble);
    Temp_Mouse_x = static_cast<float>(Extended_Real{Temp_Mouse_x} + Extended_Real{Wobble_X} * wobble);
    if (Calm_Motion != 0 && Camera.Zoom != unwrapped) Spin_Time = 1;  // the first sweep's pace again
}

// The grid's first corner: -(cell x count) / 2, computed as a real and rounded.
int32_t Grid_Origin(int32_t count) { return Round_To_Int32(Extended_Real{-Cell} * count / 2); }

// How far the readable sign moves right so that the cells its banner writes in,
// not the whole dot raster, stand about the middle: the sign then turns about its own
// middle and fills the picture evenly, whatever cells the banner leaves blank.
int32_t Written_Middle_Shift(const Dot_Matrix& raster, int32_t origin_x) {
    const Written_Cells written = Written_Cells_Of(raster);
    if (written.first < 0) return 0;
    // A box stands 0.8 of a cell wide from its column's left edge.
    const Extended_Real middle = static_cast<Extended_Real>(origin_x) + Extended_Real{Cell} * (written.first + written.last) / 2 + Extended_Real{Cell} * 0.4L;
    return Round_To_Int32(-middle);
}

void Build_Scene(const Dot_Matrix& raster) {
    Vertex_Count = 0;
    Face_Count = 0;
    const Extended_Real inset = Extended_Real{Cell} / 4;
    const int32_t columns = Sign_Columns(raster), rows = Sign_Rows(raster);
    const int32_t boxes_x = Round_To_Int32(Extended_Real{-Cell} * columns / 2 + inset);
    const int32_t shift = Readable_Motion != 0 ? Written_Middle_Shift(raster, boxes_x) : 0;
    Build_Floor_Grid(Grid_Origin(columns) + shift, Grid_Origin(rows), columns, rows, Cell, Cell);
    Build_Dot_Boxes(raster, boxes_x + shift, Round_To_Int32(Extended_Real{-Cell} * rows / 2 + inset), columns, rows,
                    Cell);
}

// What the last scene was built from, and what the last frame showed: a surface
// that keeps its frame is spared a scene or frame the same as these.
struct Built_Scene_Record {
    bool valid = false;
    std::vector<int32_t> raster;
    int32_t quick_mode = 0;
    int32_t sign_colour = 0;          // the boxes' colour: a count's breathes at zero
    int32_t vertices = 0, faces = 0;  // what it left in the mesh store
    uint64_t serial = 0;              // counts the scenes built
};
struct Drawn_Frame_Record {
    uint64_t scene = 0;           // the serial of the scene it drew, 0: none
    std::array<float, 7> view{};  // the camera and the angles, compared bit for bit
    std::string key_echo;
};
Built_Scene_Record Built_Scene;
Drawn_Frame_Record Drawn_Frame;

std::array<float, 7> View_Values() {
    return {Camera.X, Camera.Y, Camera.Z, Camera.Zoom, Temp_Mouse_x, Temp_Mouse_y, Temp_Mouse_z};
}

bool Same_Scene(const Dot_Matrix& raster) {
    return Built_Scene.valid && Built_Scene.quick_mode == Quick_Mode && Built_Scene.sign_colour == Sign_Colour &&
           Built_Scene.raster == raster.Cells &&
           Built_Scene.vertices == Vertex_Count && Built_Scene.faces == Face_Count;
}

void Remember_Scene(const Dot_Matrix& raster) {
    Built_Scene.valid = true;
    Built_Scene.raster = raster.Cells;
    Built_Scene.quick_mode = Quick_Mode;
    Built_Scene.sign_colour = Sign_Colour;
    Built_Scene.vertices = Vertex_Count;
    Built_Scene.faces = Face_Count;
    ++Built_Scene.serial;
}

bool Same_Frame() {
    const std::array<float, 7> view = View_Values();
    return Drawn_Frame.scene == Built_Scene.serial &&
           std::memcmp(view.data(), Drawn_Frame.view.data(), sizeof view) == 0 && Drawn_Frame.key_echo == Key_Echo;
}

void Remember_Frame() {
    Drawn_Frame.scene = Built_Scene.serial;
    Drawn_Frame.view = View_Values();
    Drawn_Frame.key_echo = Key_Echo;
}

// Adds step to a stored float at extended precision.
void Nudge(float& value, Extended_Real step) { value = static_cast<float>(Extended_Real{value} + step); }

void Echo_Key(const std::string& key) {
    Key_Echo.assign(1, ' ');
    Key_Echo += std::to_string(static_cast<unsigned char>(key.front()));
    Key_Echo += key.back();
}

}  // namespace

void Set_Light_Dir(int32_t x, int32_t y, int32_t z) {
    // Negated in 64 bits so INT32_MIN cannot overflow; the result wraps like the stored int.
    Light_Dir = {static_cast<int32_t>(-int64_t{x}), static_cast<int32_t>(-int64_t{y}),
                 static_cast<int32_t>(-int64_t{z})};
}

void Set_Clock_Settings(const Clock_Settings& settings) {
    Calm_Motion = settings.Calm ? 1 : 0;
    Readable_Motion = settings.Readable ? 1 : 0;
    Paused = settings.Still ? 1 : 0;
    Floor_At_Start = settings.Floor ? 1 : 0;
    Status_Shown = settings.Status ? 1 : 0;
    Clock_Format = settings.Format;
    Steady_Look = settings.Steady ? 1 : 0;
    Sign_Colour = Plain_Sign_Colour = settings.Colour;
    Read_Clock = settings.Clock;
    Read_Count_Clocks = settings.Count_Clock;
    Alert_Sign_Colour = settings.Alert_Colour;
    Background_Colour = settings.Background;
    const Count_Setting& count = settings.Count;
    Start_Count_Step(count.Kind, count.Duration_Ms, count.Deadline_Ms, count.Started);
    Count_Step();  // the count's text is the clock text from the start
}

void Start_Ticks() {
    Dot_Raster.Create(Raster_Rows, Raster_Columns);
    Quick_Mode = Floor_At_Start != 0 ? 0 : 1;
}

void Reset_Frame_Step() {
    Temp_Mouse_x = Temp_Mouse_y = Temp_Mouse_z = 0;
    Spin_Time = 0;
    Paused = 0;
    Readable_Ticks = 0;
    Readable_Aim = {};
    Seen_Looks = {};
    Measured_Raster.clear();
    Reset_Count_Step();
    Set_Clock_Settings({});
    Built_Scene = {};
    Drawn_Frame = {};
    Reset_View();
}

const char* const Keys_In_Words =
    "Keys: the arrows move the picture; Page Up and Page Down tip it over; y and Y turn it,\n"
    "  z and Z roll it; + and - zoom in and out; e and E bring the camera nearer and\n"
    "  farther; Space pauses the motion; Home starts the view afresh; Q turns the floor\n"
    "  on and off; with a count, p pauses and resumes it and r starts it afresh; any\n"
    "  other key is shown on the status line; Escape quits.\n"
    "Flashing: left alone, the zoom speeds up until it flashes; --calm and --readable never do.\n";

int32_t Apply_Key(const std::string& key) {
    namespace Key = Surface::Key;
    if (key.empty()) return 0;
    if (key == Key::Escape) return 1;
    if (key == " ") Paused = Paused == 0 ? 1 : 0;
    else if (key == "+")
        Camera.Zoom = static_cast<float>(Bounded_Zoom() ? std::min(Most_Zoom, Extended_Real{Camera.Zoom} * Extended_Real{Zoom_In})
                                                        : Extended_Real{Camera.Zoom} * Extended_Real{Zoom_In});
    else if (key == "-")
        Camera.Zoom = static_cast<float>(std::max(Least_Zoom, Extended_Real{Camera.Zoom} * Extended_Real{Zoom_Out}));
    else if (key == "y") Nudge(Temp_Mouse_y, -Turn_Step);
    else if (key == "Y") Nudge(Temp_Mouse_y, Turn_Step);
    else if (key == "z") Nudge(Temp_Mouse_z, -Turn_Step);
    else if (key == "Z") Nudge(Temp_Mouse_z, Turn_Step);
    else if (key == Key::Page_Up) Nudge(Temp_Mouse_x, Move_Step);
    else if (key == Key::Page_Down) Nudge(Temp_Mouse_x, -Move_Step);
    else if (key == Key::Down) Nudge(Camera.Y, Move_Step);
    else if (key == Key::Up) Nudge(Camera.Y, -Move_Step);
    else if (key == Key::Right) Nudge(Camera.X, Move_Step);
    else if (key == Key::Left) Nudge(Camera.X, -Move_Step);
    else if (key == Key::Home) Spin_Time = 0;  // set up on the next step
    else if (key == "e") Nudge(Camera.Z, -Depth_Step);
    else if (key == "E") Nudge(Camera.Z, Depth_Step);
    else if (key == "Q" || key == "q") Quick_Mode = (Quick_Mode + 1) % 2;
    else if (!Apply_Count_Key(key)) Echo_Key(key);
    return 0;
}

// The work a step leaves out, in three levels; the state, the keys and the clock
// move on as ever:
// - not shown (the window hidden, minimised or covered, or taking no frame now:
//   the frame cap, the display server still busy with the last): no scene is
//   built and no frame drawn;
// - scene kept: while the window keeps its last frame whole, the dot raster and
//   floor setting the mesh store was last built from are not built again;
// - frame kept: while the window keeps its last frame whole, a frame of the same
//   scene, view and key echo is not drawn again.
namespace {

// Whether a frame drawn now would be shown: the surface is seen and takes it.
// Both are asked, so a window waiting for its compositor notes the frame wanted.
bool Shows_Frame(Dialog_Handle dialog, int32_t control_id) {
    const bool takes = Surface::Takes_Frame(dialog, control_id);
    return Surface::Seen(dialog, control_id) && takes;
}

// A scene built before stays in the mesh store: drawing it again gives the same frame.
void Make_Scene(const Dot_Matrix& raster, bool kept) {
    if (kept && Same_Scene(raster)) return;
    Build_Scene(raster);
    Commit_Vertices();
    Compute_Normals();
    Remember_Scene(raster);
}

void Draw_And_Remember(Dialog_Handle dialog, int32_t control_id) {
    Draw_Frame(dialog, control_id, Temp_Mouse_x, Temp_Mouse_y, Temp_Mouse_z);
    Remember_Frame();
}

}  // namespace

namespace {

// The dot raster of this tick's clock text. It feeds the picture, and the readable
// view, which is aimed at every tick's raster so that it never hangs on which
// ticks were drawn.
void Make_Tick_Raster() {
    const Glyph_Codes banner = Compose_Banner();
    Make_Dot_Raster(Glyph, banner, Dot_Raster);
}

// The motion's share of a step, before the scene: set-up, the readable view aimed
// at the raster of this tick, the motion.
void Move_View(Dialog_Handle dialog, int32_t control_id, const Dot_Matrix& raster) {
    if (Spin_Time == 0) Set_Up_View();
    if (Readable_Motion != 0) Aim_Readable_View(dialog, control_id, raster);
    Advance_Motion();
}

int32_t Step(Dialog_Handle dialog, int32_t control_id, const Dot_Matrix& raster, bool shown) {
    Move_View(dialog, control_id, raster);
    const bool kept = Surface::Keeps_Frame(dialog, control_id);
    if (shown) Make_Scene(raster, kept);
    Set_Light_Dir(0, 0, 1);
    Surface::Focus();
    if (Apply_Key(Surface::ReadKey()) != 0) return 1;  // Escape: this step draws nothing
    if (!shown || (kept && Same_Frame())) {
        Surface::Attach(dialog, control_id, true);  // as the frame would: keys are read from here on
        return 0;
    }
    Draw_And_Remember(dialog, control_id);
    return 0;
}

int32_t Tick(Dialog_Handle dialog, int32_t control_id, bool may_show) {
    Count_Step();
    const bool shown = may_show && Shows_Frame(dialog, control_id);
    if (shown || Readable_Motion != 0) Make_Tick_Raster();
    return Step(dialog, control_id, Dot_Raster, shown);
}

}  // namespace

int32_t Frame_Step(Dialog_Handle dialog, int32_t control_id, const Dot_Matrix& raster) {
    return Step(dialog, control_id, raster, Shows_Frame(dialog, control_id));
}

int32_t Frame_Catch_Up(Dialog_Handle dialog, int32_t control_id, const Dot_Matrix& raster) {
    if (Spin_Time == 0 || !Shows_Frame(dialog, control_id)) return 0;  // no view set up yet, or still not shown
    const bool kept = Surface::Keeps_Frame(dialog, control_id);
    Make_Scene(raster, kept);
    if (!(kept && Same_Frame())) Draw_And_Remember(dialog, control_id);
    return 0;
}

int32_t Clock_Catch_Up(Dialog_Handle dialog, int32_t control_id) {
    if (!Shows_Frame(dialog, control_id)) return 0;
    Make_Dot_Raster(Glyph, Compose_Banner(), Dot_Raster);
    return Frame_Catch_Up(dialog, control_id, Dot_Raster);
}

int32_t Clock_Step(Dialog_Handle dialog, int32_t control_id) { return Tick(dialog, control_id, true); }

int32_t Clock_Step_Unshown(Dialog_Handle dialog, int32_t control_id) { return Tick(dialog, control_id, false); }

void Clock_Steps_Unshown(Dialog_Handle dialog, int32_t control_id, int64_t ticks,
                         const std::function<void(int64_t)>& before_tick) {
    if (ticks <= 0) return;
    // Still, and aimed at no raster: only the motion's clock moves, so the steps are
    // counted, not run. (The readable view takes in each second's look as it comes.)
    if (Paused != 0 && Spin_Time != 0 && Shown_Count.Kind == Count_Kind::None && Readable_Motion == 0) {
        for (int64_t tick = 0; tick < ticks; ++tick) {
            const float spin = static_cast<float>(Extended_Real{Spin_Time} + Extended_Real{Spin_Step});
            if (spin == Spin_Time) break;  // too large to grow by a step: it stays
            Spin_Time = spin;
        }
        return;
    }
    for (int64_t tick = 0; tick < ticks; ++tick) {
        if (before_tick) before_tick(tick);
        Count_Step();
        if (Readable_Motion != 0) Make_Tick_Raster();
        Move_View(dialog, control_id, Dot_Raster);
    }
}
