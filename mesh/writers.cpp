// The rectangle and box writers: each shape becomes one mesh text object,
// read straight back into the store.
#include <array>
#include <cstring>

#include "mesh/lines.h"
#include "mesh/mesh.h"
#include "mesh/number_text.h"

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

// A call's lines are composed in fixed buffers, each ended by a '\0', and read
// from there; strings are made of them only when someone asks for the text.
constexpr size_t Most_Lines = 22;
constexpr size_t Line_Room = 160;  // a vertex line takes at most 16 + 4 * Number_Text_Room, and its '\0'
std::array<std::array<char, Line_Room>, Most_Lines> Line_Buffers;
std::array<std::string_view, Most_Lines> Line_Views;
size_t Line_Count = 0;

// Reused from call to call: the strings keep their capacity.
std::array<std::string, Most_Lines> Lines;

struct Line_Text {
    char* const Start;
    char* End;
};

Line_Text Start_Line() {
    char* const start = Line_Buffers[Line_Count].data();
    return {start, start};
}

void End_Line(const Line_Text& line) {
    *line.End = '\0';
    Line_Views[Line_Count++] = std::string_view(line.Start, static_cast<size_t>(line.End - line.Start));
}

void Put(Line_Text& line, std::string_view piece) {
    std::memcpy(line.End, piece.data(), piece.size());
    line.End += piece.size();
}

void Put(Line_Text& line, float value) { line.End = Put_Number_Text(line.End, value); }
void Put(Line_Text& line, int64_t value) { line.End = Put_Number_Text(line.End, value); }

// a + b - c per coordinate, left to right at extended precision.
Corner_Point Complete(const Corner_Point& a, const Corner_Point& b, const Corner_Point& c) {
    auto one = [](float x, float y, float z) {
        return static_cast<float>(static_cast<long double>(x) + y - z);
    };
    return {one(a.X, b.X, c.X), one(a.Y, b.Y, c.Y), one(a.Z, b.Z, c.Z)};
}

void Write_Head(std::string_view name, int64_t vertices, int64_t faces) {
    Line_Text title = Start_Line();
    Put(title, "Named Object: \"");
    Put(title, name);
    Put(title, "\"");
    End_Line(title);
    Line_Text header = Start_Line();
    Put(header, "Tri-mesh, Vertices:");
    Put(header, vertices);
    Put(header, "     Faces:");
    Put(header, faces);
    End_Line(header);
}

void Write_Vertices(std::span<const Corner_Point> vertices) {
    for (size_t i = 0; i < vertices.size(); ++i) {
        Line_Text line = Start_Line();
        Put(line, "Vertex");
        Put(line, static_cast<int64_t>(i));
        Put(line, ": X:");
        Put(line, vertices[i].X);
        Put(line, " Y:");
        Put(line, vertices[i].Y);
        Put(line, " Z:");
        Put(line, vertices[i].Z);
        End_Line(line);
    }
}

void Write_Faces(std::span<const Face_Line> faces, int32_t front_colour, int32_t back_colour) {
    for (const Face_Line& face : faces) {
        Line_Text line = Start_Line();
        Put(line, face.Text);
        Put(line, static_cast<int64_t>(face.Back ? back_colour : front_colour));
        End_Line(line);
    }
}

void Hand_Over(int32_t front_colour) {
    if (Mesh_Text_Log != nullptr) {
        const auto lines = Last_Written_Lines();
        Mesh_Text_Log->insert(Mesh_Text_Log->end(), lines.begin(), lines.end());
    }
    Read_Mesh_Lines(std::span<const std::string_view>(Line_Views).first(Line_Count), 0, 0, 0, front_colour);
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
    for (size_t i = 0; i < Line_Count; ++i) Lines[i].assign(Line_Views[i]);
    return std::span<const std::string>(Lines).first(Line_Count);
}
