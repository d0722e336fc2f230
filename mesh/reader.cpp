// The mesh text reader: appends the objects of a mesh text to the store.
#include <algorithm>
#include <array>

#include "mesh/mesh.h"

namespace {

// The system's 8-bit upper-casing (Windows-1252), so markers match in any case.
constexpr std::array<char, 256> Upper_Case = [] {
    std::array<char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const bool lower = (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
        table[static_cast<size_t>(c)] = static_cast<char>(lower ? c - 0x20 : c);
    }
    table[0x9A] = static_cast<char>(0x8A);
    table[0x9C] = static_cast<char>(0x8C);
    table[0x9E] = static_cast<char>(0x8E);
    table[0xFF] = static_cast<char>(0x9F);
    return table;
}();

// One buffer for every line: the reader runs for ~25,000 lines a tick.
std::string_view Upper_Copy(const std::string& text) {
    static std::string buffer;
    buffer.resize(text.size());
    std::transform(text.begin(), text.end(), buffer.begin(),
                   [](char c) { return Upper_Case[static_cast<unsigned char>(c)]; });
    return buffer;
}

// The number after the marker found at `at`; a missing marker reads from the
// 1-based position equal to its length.
long double Number_At(std::string_view line, size_t at, std::string_view marker) {
    const size_t from = at == std::string_view::npos ? marker.size() - 1 : at + marker.size();
    return from < line.size() ? Read_Number(line.substr(from)) : 0;
}

long double Number_After(std::string_view line, std::string_view marker) {
    return Number_At(line, line.find(marker), marker);
}

int32_t Integer_After(std::string_view line, std::string_view marker) {
    return Round_To_Int32(Number_After(line, marker));
}

float Offset_Coordinate(int32_t offset, std::string_view line, std::string_view marker) {
    return static_cast<float>(static_cast<long double>(offset) + Number_After(line, marker));
}

// State of one call.
struct Reading {
    int32_t Vertex_Base = 0;
    int32_t Face_Base = 0;
    int32_t Declared_Vertices = 0;
    int32_t Declared_Faces = 0;
    bool In_Object = false;        // a header was taken and its face block has not closed
    bool Vertices_Closed = false;  // the current object's vertex block has closed
    bool Vertex_Block = false;
    bool Face_Block = false;
    bool Repair = false;           // something malformed was met: fix the store up at the end
    int32_t X_Offset = 0;
    int32_t Y_Offset = 0;
    int32_t Z_Offset = 0;
    int32_t Default_Colour = 0;
};

bool Fits(int32_t base, int32_t count) {
    return base >= 0 && count >= 0 && static_cast<int64_t>(base) + count + 1 <= Store_Capacity;
}

void End_Object(Reading& r) {
    r.In_Object = false;
    r.Vertex_Block = false;
    r.Face_Block = false;
}

void Size_Tables(const Reading& r) {
    const auto vertices = static_cast<size_t>(r.Vertex_Base + r.Declared_Vertices + 1);
    const auto faces = static_cast<size_t>(r.Face_Base + r.Declared_Faces + 1);
    View_Vertex.resize(vertices);
    Model_Vertex.resize(vertices);
    Screen_Point.resize(vertices);
    Face.resize(faces);
    Face_Depth.resize(faces);
    Face_Order.resize(faces);
}

void Read_Header(Reading& r, std::string_view line) {
    if (r.In_Object) r.Repair = true;  // the previous object never closed
    const int32_t vertices = Integer_After(line, "VERTICES:");
    const int32_t faces = Integer_After(line, "FACES:");
    if (!Fits(r.Vertex_Base, vertices) || !Fits(r.Face_Base, faces)) {
        End_Object(r);  // its lines are ignored up to the next header
        r.Repair = true;
        return;
    }
    Vertex_Count = vertices;
    Face_Count = faces;
    r.Declared_Vertices = vertices;
    r.Declared_Faces = faces;
    r.In_Object = true;
    r.Vertices_Closed = false;
    Size_Tables(r);
}

// A block opens only inside an object; an index-0 line elsewhere is dropped.
void Open_Block(Reading& r, bool& block) {
    if (r.In_Object)
        block = true;
    else
        r.Repair = true;
}

void Read_Vertex(Reading& r, std::string_view line) {
    const int32_t h = Integer_After(line, "VERTEX ");
    if (h < 0 || h >= r.Declared_Vertices) {
        r.Repair = true;
        return;
    }
    Vertex_Record& v = View_Vertex[static_cast<size_t>(r.Vertex_Base + h)];
    v.X = Offset_Coordinate(r.X_Offset, line, "X:");
    v.Y = Offset_Coordinate(r.Y_Offset, line, "Y:");
    v.Z = Offset_Coordinate(r.Z_Offset, line, "Z:");
    if (h + 1 == r.Declared_Vertices) {
        r.Vertex_Block = false;
        r.Vertices_Closed = true;
        Vertex_Count = r.Vertex_Base + h + 1;
    }
}

bool Is_Corner(const Reading& r, int32_t corner) {
    return corner >= 0 && corner < r.Declared_Vertices;
}

// Components by truncating division, so a negative colour keeps its sign in each.
void Set_Colour(Face_Record& f, int32_t colour) {
    f.Red = colour % 256;
    f.Green = (colour / 256) % 256;
    f.Blue = (colour / 256 / 256) % 256;
}

void Close_Faces(Reading& r, int32_t k) {
    if (!r.Vertices_Closed) r.Repair = true;  // the vertex count is still the declared one
    Face_Count = r.Face_Base + k + 1;
    r.Vertex_Base = Vertex_Count;
    r.Face_Base = Face_Count;
    End_Object(r);
}

void Read_Face(Reading& r, std::string_view line) {
    const int32_t k = Integer_After(line, "FACE ");
    const int32_t a = Integer_After(line, " A:");
    const int32_t b = Integer_After(line, " B:");
    const int32_t c = Integer_After(line, " C:");
    const bool corners = Is_Corner(r, a) && Is_Corner(r, b) && Is_Corner(r, c);
    if (k < 0 || k >= r.Declared_Faces || !corners) {
        r.Repair = true;
        return;
    }
    const size_t colour_at = line.find("COLORE:");
    const int32_t colour = colour_at == std::string_view::npos
                               ? r.Default_Colour
                               : Round_To_Int32(Number_At(line, colour_at, "COLORE:"));
    Face_Record& f = Face[static_cast<size_t>(r.Face_Base + k)];
    f.A = r.Vertex_Base + a;
    f.B = r.Vertex_Base + b;
    f.C = r.Vertex_Base + c;
    Set_Colour(f, colour);
    if (k + 1 == r.Declared_Faces) Close_Faces(r, k);
}

bool Outside_Vertices(int32_t corner) {
    return corner < 0 || static_cast<size_t>(corner) >= View_Vertex.size();
}

// After malformed text: counts within the tables, every counted face inside the vertex tables.
void Repair_Store() {
    Vertex_Count = std::clamp<int32_t>(Vertex_Count, 0, static_cast<int32_t>(View_Vertex.size()));
    Face_Count = std::clamp<int32_t>(Face_Count, 0, static_cast<int32_t>(Face.size()));
    for (int32_t i = 0; i < Face_Count; ++i) {
        Face_Record& f = Face[static_cast<size_t>(i)];
        if (Outside_Vertices(f.A) || Outside_Vertices(f.B) || Outside_Vertices(f.C))
            f.A = f.B = f.C = 0;
    }
}

void Read_Line(Reading& r, std::string_view line) {
    if (line.starts_with("TRI-MESH,")) Read_Header(r, line);
    if (line.starts_with("VERTEX 0")) Open_Block(r, r.Vertex_Block);
    if (r.Vertex_Block && line.find("VERTEX") != std::string_view::npos) Read_Vertex(r, line);
    if (line.starts_with("FACE 0")) Open_Block(r, r.Face_Block);
    if (r.Face_Block && line.find("FACE") != std::string_view::npos) Read_Face(r, line);
}

}  // namespace

void Read_Mesh_Text(std::span<const std::string> lines, int32_t x_offset, int32_t y_offset,
                    int32_t z_offset, int32_t default_colour) {
    Reading r;
    r.Vertex_Base = Vertex_Count;
    r.Face_Base = Face_Count;
    r.X_Offset = x_offset;
    r.Y_Offset = y_offset;
    r.Z_Offset = z_offset;
    r.Default_Colour = default_colour;
    for (const std::string& text : lines) Read_Line(r, Upper_Copy(text));
    if (r.In_Object) r.Repair = true;  // the last object never closed
    if (r.Repair) Repair_Store();
}
