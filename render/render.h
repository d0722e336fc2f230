// The rendering pipeline: rotation and projection, normals, shading, the
// painter's order and the drawing of a frame with its status line and help text.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mesh/mesh.h"
#include "surface/surface.h"

// ---- The view the frame step sets and the renderer draws --------------------

struct Camera_Record {
    float X = 0;     // horizontal screen offset, pixels
    float Y = 0;     // vertical screen offset, pixels
    float Z = 0;     // added to every depth before the perspective divide
    float Zoom = 0;  // projection scale
};
extern Camera_Record Camera;

struct Light_Record {
    int32_t X = 0, Y = 0, Z = 0;  // light direction; (0, 0, -1) after every frame step
};
extern Light_Record Light_Dir;

// Code and last character of the last key without a command, e.g. " 97a"; shown
// at the end of the status line.
extern std::string Key_Echo;

// Camera, Light_Dir, Key_Echo and Last_Status_Line as before the first frame.
void Reset_View();

// ---- Rotation, projection and vertex commit ----------------------------------

// The counts limited to the tables they index (0 when negative), so a count
// past a table's end never reads outside it.
int32_t Vertices_In_Use();  // within View_Vertex, Model_Vertex and Screen_Point
int32_t Faces_In_Use();     // within Face, Face_Depth and Face_Order

// Model_Vertex = View_Vertex for 0 .. Vertex_Count - 1.
void Commit_Vertices();

// Turns every model vertex into View_Vertex and every face normal into
// (Tx, Ty, Tz) by the angles (degrees) about the x, y and z axes.
void Rotate_Scene(float angle_x, float angle_y, float angle_z);
// One point turned as Rotate_Scene turns a vertex.
Vertex_Record Turned_Point(const Vertex_Record& point, float angle_x, float angle_y, float angle_z);

// Screen_Point = Camera.Zoom * (x, y) / (Camera.Z + z) + (Camera.X, Camera.Y).
// No near plane: a vertex at the camera plane gets non-finite coordinates.
void Project_Vertices();

// ---- Normals, shading and depth order ------------------------------------------

constexpr int32_t Hidden_Key = -100000;  // sort key of a face turned away

// Normal e1 x e2 and its length for every face, from Model_Vertex.
void Compute_Normals();

// Cosine between the turned normal and Light_Dir; NaN for a zero-length normal.
float Face_Shade(int32_t face);

// Marks faces turned away on screen with Hidden_Key, gives the others their
// rounded depth sum as key, and sorts keys descending (far to near) with the
// face indices carried along in order. Fills places 0 .. Face_Count - 1.
void Order_Faces(std::vector<int32_t>& depth, std::vector<int32_t>& order);

// ---- Frame drawing -------------------------------------------------------------
// The frame is laid out for a surface of this size: the set-up view puts the
// sign in its middle. A surface of another size shows it 1:1 from the top-left
// unless the picture is fitted to it.
constexpr int32_t Picture_Width = 1920;
constexpr int32_t Picture_Height = 1080;

// " C.Zoom=### tmx=###.### tmy=###.### tmz=###.### C.X= #.# C.Y= #.# C.Z= #.#"
extern const std::string_view Status_Picture;

// The sixteen help lines, Windows-1252 bytes.
extern const std::array<std::string_view, 16> Help_Text;

// Fills each numeric field of picture ("#" runs with at most one ".") with the
// next value: rounded half-even on its exact decimal expansion, right-aligned,
// sign inside the field, growing to the left when too narrow. A negative value
// keeps its sign when it rounds to zero (-0.0 has none); NaN and infinities give
// "NaN", "Inf", "-Inf"; a field with no value left is copied as written.
std::string Format_Picture(std::string_view picture, std::span<const float> values);

// The status line for the current Camera, the given angles and Key_Echo.
std::string Status_Line(float angle_x, float angle_y, float angle_z);

// Status_Line written into out (emptied first), reusing its capacity.
void Write_Status_Line(std::string& out, float angle_x, float angle_y, float angle_z);

// 0: the status line and help text are not drawn (their text is still written).
extern int32_t Status_Shown;
// What each frame is cleared to before the sign is drawn (0x00BBGGRR).
extern int32_t Background_Colour;
// The status line as printed by the last Draw_Frame.
extern std::string Last_Status_Line;

// Clears, turns, projects, orders and paints the scene on surface (dialog,
// control_id), then the status line and help text, then presents it.
void Draw_Frame(Dialog_Handle dialog, int32_t control_id, float angle_x, float angle_y,
                float angle_z);

// The phases of Draw_Frame after ordering: every lit face in the painter's order,
// then the status line and the help text.
void Paint_Faces();
void Draw_Status(float angle_x, float angle_y, float angle_z);

// Fills and outlines face's projected triangle in colour (0x00BBGGRR); a face
// or corner outside the tables draws nothing.
void Draw_Face(int32_t face, int32_t colour);

// Prints the help text from the top-left, under the status line.
void Draw_Help();
