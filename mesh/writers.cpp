// The rectangle and box writers: each shape becomes one mesh text object,
// read straight back into the store.
#include <array>

#include "mesh/mesh.h"

std::vector<std::string>* Mesh_Text_Log = nullptr;

namespace {

struct Face_Line {
    std::string_view Text;
    bool Back;  // carries back_colour
};

// Each triangle twice, once per winding; the reversed windings face back.
constexpr std::array<Face_Line, 4> Rectangle_Faces{{
    {"Face 0:   A:0 B:1 C:2 colore:", false},
    {"Face 1:   A:2 B:1 C:0 colore:", true},
    {"Face 2:   A:0 B:2 C:3 colore:", false},
    {"Face 3:   A:0 B:3 C:2 colore:", true},
}};

// Wound outward; faces 4 and 5 are the top, the side holding P3.
constexpr std::array<Face_Line, 12> Box_Faces{{
    {"Face 0: A:1 B:0 C:3 colore:", false},
    {"Face 1: A:2 B:1 C:3 colore:", false},
    {"Face 2: A:5 B:1 C:2 colore:", false},
    {"Face 3: A:4 B:5 C:2 colore:", false},
    {"Face 4: A:5 B:4 C:7 colore:", true},
    {"Face 5: A:5 B:7 C:6 colore:", true},
    {"Face 6: A:6 B:3 C:0 colore:", false},
    {"Face 7: A:6 B:7 C:3 colore:", false},
    {"Face 8: A:0 B:1 C:6 colore:", false},
    {"Face 9: A:1 B:5 C:6 colore:", false},
    {"Face 10: A:3 B:7 C:2 colore:", false},
    {"Face 11: A:4 B:2 C:7 colore:", false},
}};

// Reused from call to call: the strings keep their capacity, so a tick of
// ~1,500 objects allocates nothing here.
std::array<std::string, 22> Lines;
size_t Line_Count = 0;

std::string& Next_Line() {
    std::string& line = Lines[Line_Count++];
    line.clear();
    return line;
}

// a + b - c per coordinate, left to right at extended precision.
Corner_Point Complete(const Corner_Point& a, const Corner_Point& b, const Corner_Point& c) {
    auto one = [](float x, float y, float z) {
        return static_cast<float>(static_cast<long double>(x) + y - z);
    };
    return {one(a.X, b.X, c.X), one(a.Y, b.Y, c.Y), one(a.Z, b.Z, c.Z)};
}

void Write_Head(std::string_view name, int64_t vertices, int64_t faces) {
    std::string& title = Next_Line();
    title += "Named Object: \"";
    title += name;
    title += '"';
    std::string& header = Next_Line();
    header += "Tri-mesh, Vertices:";
    Append_Number_Text(header, vertices);
    header += "     Faces:";
    Append_Number_Text(header, faces);
}

void Write_Vertices(std::span<const Corner_Point> vertices) {
    for (size_t i = 0; i < vertices.size(); ++i) {
        std::string& line = Next_Line();
        line += "Vertex";
        Append_Number_Text(line, static_cast<int64_t>(i));
        line += ": X:";
        Append_Number_Text(line, vertices[i].X);
        line += " Y:";
        Append_Number_Text(line, vertices[i].Y);
        line += " Z:";
        Append_Number_Text(line, vertices[i].Z);
    }
}

void Write_Faces(std::span<const Face_Line> faces, int32_t front_colour, int32_t back_colour) {
    for (const Face_Line& face : faces) {
        std::string& line = Next_Line();
        line += face.Text;
        Append_Number_Text(line, static_cast<int64_t>(face.Back ? back_colour : front_colour));
    }
}

void Hand_Over(int32_t front_colour) {
    const auto lines = Last_Written_Lines();
    if (Mesh_Text_Log != nullptr)
        Mesh_Text_Log->insert(Mesh_Text_Log->end(), lines.begin(), lines.end());
    Read_Mesh_Text(lines, 0, 0, 0, front_colour);
}

}  // namespace

void Write_Rectangle(std::span<const Corner_Point, 3> corners, int32_t front_colour,
                     int32_t back_colour) {
    const std::array<Corner_Point, 4> v{corners[0], corners[1], corners[2],
                                        Complete(corners[2], corners[0], corners[1])};
    Line_Count = 0;
    Write_Head("Rettangolo", 4, 4);
    Write_Vertices(v);
    Write_Faces(Rectangle_Faces, front_colour, back_colour);
    Hand_Over(front_colour);
}

void Write_Box(std::span<const Corner_Point, 4> corners, int32_t front_colour,
               int32_t back_colour) {
    std::array<Corner_Point, 8> v{corners[0], corners[1], corners[2]};
    v[3] = Complete(v[2], v[0], v[1]);
    v[4] = corners[3];
    v[5] = Complete(v[1], v[4], v[2]);
    v[6] = Complete(v[5], v[0], v[1]);
    v[7] = Complete(v[4], v[6], v[5]);
    Line_Count = 0;
    Write_Head("Parallelepipedo", 8, 12);
    Write_Vertices(v);
    Write_Faces(Box_Faces, front_colour, back_colour);
    Hand_Over(front_colour);
}

std::span<const std::string> Last_Written_Lines() {
    return std::span<const std::string>(Lines).first(Line_Count);
}
