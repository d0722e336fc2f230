// One frame: clear, turn, project, order, paint far to near, status line and help, present.
#include <algorithm>
#include <array>

#include "render/render.h"

const std::array<std::string_view, 16> Help_Text = {
    "",
    "",
    " freccia su e gi\xF9",
    " freccia destra e sinistra",
    " page up e down",
    " home",
    " spazio pausa",
    " +  : Camera.Zoom + ",
    " -  : Camera.Zoom - ",
    " y  : DECR Temp_Mouse_y",
    " Y  : INCR Temp_Mouse_y",
    " z  : DECR Temp_Mouse_z",
    " Z  : INCR Temp_Mouse_z",
    " e  : Camera.Z",
    " E  : Camera.Z",
    " Q,q: Quick",
};

namespace {

constexpr int32_t Help_Colour = Bgr(255, 255, 255);  // also the first text colour
constexpr int32_t Status_Colour = Bgr(0, 255, 0);
constexpr std::string_view Text_Face = "courier new";
constexpr int32_t Text_Points = 12;

// A colour component times the shade, rounded half-even into 0 .. 255.
int32_t Shaded(float shade, int32_t component) {
    // The product of a float and a byte is exact in a double.
    return std::clamp(Round_To_Int32(static_cast<double>(shade) * component), 0, 255);
}

// Each face's shade, taken in one pass over the face table rather than a jump
// into it per place; kept between frames so it allocates only when scenes grow.
std::vector<float> Shade_Of_Face;

}  // namespace

int32_t Background_Colour = Bgr(0, 0, 0);

// Far to near, so nearer faces cover farther ones; the hidden tail comes last.
void Paint_Faces() {
    const int32_t places = Faces_In_Use();
    if (Shade_Of_Face.size() < static_cast<std::size_t>(places))
        Shade_Of_Face.resize(static_cast<std::size_t>(places));
    for (int32_t f = 0; f < places; ++f) Shade_Of_Face[f] = Face_Shade(f);
    for (int32_t p = 0; p < places; ++p) {
        const int32_t f = Face_Order[p];
        const float shade = f >= 0 && f < places ? Shade_Of_Face[f] : Face_Shade(f);
        if (!(shade > 0)) continue;  // unlit, edge-on, or no normal (NaN)
        const Face_Record& face = Face[f];
        Draw_Face(f, Bgr(Shaded(shade, face.Red), Shaded(shade, face.Green),
                         Shaded(shade, face.Blue)));
    }
}

namespace {

bool Is_Point(int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < Screen_Point.size();
}

Surface::Point To_Surface(const Point_Record& point) { return {point.X, point.Y}; }

}  // namespace

void Draw_Frame(Dialog_Handle dialog, int32_t control_id, float angle_x, float angle_y,
                float angle_z) {
    Surface::Attach(dialog, control_id, true);
    Surface::Clear(Background_Colour);
    Surface::SetFont(Text_Face, Text_Points);
    Surface::SetColor(Help_Colour, Surface::Transparent);

    Rotate_Scene(angle_x, angle_y, angle_z);
    Project_Vertices();
    Order_Faces(Face_Depth, Face_Order);
    Paint_Faces();
    Draw_Status(angle_x, angle_y, angle_z);
    Surface::Redraw();
}

void Draw_Status(float angle_x, float angle_y, float angle_z) {
    Write_Status_Line(Last_Status_Line, angle_x, angle_y, angle_z);
    if (Status_Shown == 0) return;
    Surface::SetPos(0, 0);
    Surface::SetColor(Status_Colour, Surface::Transparent);
    Surface::Print(Last_Status_Line);
    Draw_Help();
}

// A face with a corner outside Screen_Point draws nothing.
void Draw_Face(int32_t face, int32_t colour) {
    if (face < 0 || static_cast<std::size_t>(face) >= Face.size()) return;
    const Face_Record& record = Face[face];
    if (!Is_Point(record.A) || !Is_Point(record.B) || !Is_Point(record.C)) return;
    const std::array<Surface::Point, 3> points = {To_Surface(Screen_Point[record.A]),
                                                  To_Surface(Screen_Point[record.B]),
                                                  To_Surface(Screen_Point[record.C])};
    Surface::Polygon(points, colour, colour);
}

// The two empty lines only move the position, so the help starts below the status line.
void Draw_Help() {
    Surface::SetPos(0, 0);
    Surface::SetColor(Help_Colour, Surface::Transparent);
    for (const std::string_view line : Help_Text) Surface::Print(line);
}
