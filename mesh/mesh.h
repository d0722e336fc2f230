// The mesh store, the mesh text notation with its reader and number text,
// the rectangle and box writers, and the floor and dot-box scene builders.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dottext/dottext.h"
#include "mesh/numeric.h"

// ---- The mesh store --------------------------------------------------------

struct Vertex_Record {
    float X = 0, Y = 0, Z = 0;  // world units; larger Z is farther from the viewer
};

struct Point_Record {
    float X = 0, Y = 0;  // surface pixels, origin top-left, y down
};

struct Face_Record {
    int32_t A = 0, B = 0, C = 0;      // corners: absolute indices into the vertex tables
    float Nx = 0, Ny = 0, Nz = 0;     // model-space normal (e1 x e2)
    float Tx = 0, Ty = 0, Tz = 0;     // turned normal
    float Depth = 0;                  // sum of the three turned vertex depths
    float Norm_Len = 0;               // length of (Nx, Ny, Nz)
    int32_t Red = 0, Green = 0, Blue = 0;  // 0 to 255
};

// A colour as mesh text and the surface write it, 0x00BBGGRR, from its red,
// green and blue components (0 to 255 each).
constexpr int32_t Bgr(int32_t red, int32_t green, int32_t blue) {
    return red + 256 * green + 65536 * blue;
}

// Tables indexed from 0. The reader sizes them at every header to hold indices
// 0 through base + declared count (one spare entry), keeping what remains and
// zeroing what is added.
extern std::vector<Vertex_Record> View_Vertex;   // read positions, then turned positions
extern std::vector<Vertex_Record> Model_Vertex;  // model positions of this tick
extern std::vector<Point_Record> Screen_Point;   // projected positions
extern std::vector<Face_Record> Face;
extern std::vector<int32_t> Face_Depth;          // sort keys by place in the painter's order
extern std::vector<int32_t> Face_Order;          // face index by place in the painter's order
extern int32_t Vertex_Count;                     // vertices in use: 0 .. Vertex_Count - 1
extern int32_t Face_Count;                       // faces in use: 0 .. Face_Count - 1

// Drops every table entry and sets both counts to 0 (a fresh store).
void Empty_Mesh_Store();

// No table grows past this many entries; an object that would pass it is ignored.
// The largest scene the program builds (three lines of 40 square 8s over the
// floor) needs 55,200 face entries: the limit only
// keeps bad mesh text from growing the store without bound.
constexpr int32_t Store_Capacity = 1 << 16;

// Floor on/off: 1 leaves the floor out of the scene. Written by the frame step.
extern int32_t Quick_Mode;

// ---- Number text -----------------------------------------------------------

// Appends the number text of value with `digits` significant digits (7 for
// coordinates, 15 for integers): "-" or a blank first, no zero before the point,
// exponent form ("1E+7", "1.5E-8") when the plain form would need more digits.
// NaN and infinities (never written by the program) append " 0".
void Append_Number_Text(std::string& out, float value);    // 7 digits
void Append_Number_Text(std::string& out, int64_t value);  // 15 digits: plain decimal

// Reads the number at the start of text: blanks, optional sign, digits with at
// most one point, optional exponent (E, e, D or d; capped at 9999). At most 18
// significant digits count. No digit gives 0. The result may be infinite
// (1E+9999) but is never NaN.
long double Read_Number(std::string_view text);

// ---- The mesh text reader ---------------------------------------------------

// Appends the objects in `lines` to the store, offsets added to every
// coordinate, `default_colour` for face lines without a "COLORE:" field.
//
// Well-formed text (what the writers produce) is read exactly by the notation's
// rules. Text that breaks the notation can neither reach outside the tables nor
// grow them without bound:
//  - vertex and face lines before any header, or whose index lies outside
//    0 .. declared count - 1 of the current object, are ignored;
//  - a face line with a corner outside its object's vertices is ignored;
//  - a header with a negative count, or one that would take a table past
//    Store_Capacity, is ignored together with the lines of its object;
//  - counts, indices and colours are rounded with Round_To_Int32 (NaN gives 0,
//    huge values saturate, so the range checks above catch them);
//  - when a call met any of these, or left an object incomplete, the counts are
//    limited to the table sizes and every counted face whose corner lies outside
//    the vertex tables is made a degenerate face at vertex 0.
void Read_Mesh_Text(std::span<const std::string> lines, int32_t x_offset, int32_t y_offset,
                    int32_t z_offset, int32_t default_colour);

// ---- Primitive writers -----------------------------------------------------

struct Corner_Point {
    float X = 0, Y = 0, Z = 0;
};

// Writes a two-sided parallelogram (corners P0, P1, P2; the fourth completes it)
// as one mesh text object of 10 lines and reads it into the store.
void Write_Rectangle(std::span<const Corner_Point, 3> corners, int32_t front_colour,
                     int32_t back_colour);

// Writes a parallelepiped (base P0, P1, P2 and the corner P3 above P2) as one
// mesh text object of 22 lines and reads it into the store. The face holding P3
// gets back_colour, the other ten triangles front_colour.
void Write_Box(std::span<const Corner_Point, 4> corners, int32_t front_colour,
               int32_t back_colour);

// The lines the last writer call produced (for export and tests).
std::span<const std::string> Last_Written_Lines();

// Optional sink that receives every line list a writer produces, in order
// (dotclock-snap's mesh export). Null: nothing is copied.
extern std::vector<std::string>* Mesh_Text_Log;

// ---- Scene builders --------------------------------------------------------

// One rectangle per cell, rows outer, columns inner, at z = level; chequered
// pink (11823615 / 13353215) with black backs. Builds nothing when Quick_Mode is 1.
void Build_Floor_Grid(int32_t origin_x, int32_t origin_y, int32_t columns, int32_t rows,
                      int32_t cell, int32_t level);

// The colour the dot boxes are shaded from, red unless the user chose another.
extern int32_t Sign_Colour;
constexpr int32_t Red_Sign = Bgr(255, 0, 0);
constexpr int32_t Amber_Sign = Bgr(255, 176, 0);  // #ffb000: a count at zero

// One box per raster cell (row i + 1, column j + 1) equal to 1: base 0.8 * cell
// square at z = 0, reaching to z = j; back colour Sign_Colour, front colour by
// row: 100/255 of it in row 0, 44/255 more of it and 24/255 more of white for
// what it lacks in each row below (so red's rows are (100 + 44i, 24i, 24i)).
// Cells the raster does not hold count as dark.
void Build_Dot_Boxes(const Dot_Matrix& raster, int32_t origin_x, int32_t origin_y,
                     int32_t columns, int32_t rows, int32_t cell);
