// Fuzzes the mesh text reader with any lines, into an empty store or one holding
// a scene, and checks the store's invariants after every input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mesh/mesh.h"

namespace {

// A small scene: two floor rows and a box per lit cell of a patterned raster.
void Build_Scene() {
    Empty_Mesh_Store();
    Dot_Matrix raster;
    raster.Create(7, 12);
    for (int row = 1; row <= 7; ++row)
        for (int column = 1; column <= 12; ++column) raster(row, column) = (row + column) % 3 == 0;
    Quick_Mode = 0;
    Build_Floor_Grid(-240, -40, 12, 2, 40, 40);
    Build_Dot_Boxes(raster, -230, -130, 12, 7, 40);
}

void Check(bool holds) {
    if (!holds) std::abort();
}

void Check_Invariants() {
    const size_t vertices = View_Vertex.size();
    const size_t faces = Face.size();
    Check(Model_Vertex.size() == vertices && Screen_Point.size() == vertices);
    Check(Face_Depth.size() == faces && Face_Order.size() == faces);
    Check(vertices <= static_cast<size_t>(Store_Capacity) && faces <= static_cast<size_t>(Store_Capacity));
    Check(Vertex_Count >= 0 && static_cast<size_t>(Vertex_Count) <= vertices);
    Check(Face_Count >= 0 && static_cast<size_t>(Face_Count) <= faces);
    for (int32_t f = 0; f < Face_Count; ++f) {
        const Face_Record& face = Face[static_cast<size_t>(f)];
        for (const int32_t corner : {face.A, face.B, face.C})
            Check(corner >= 0 && static_cast<size_t>(corner) < vertices);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the starting store and the offsets.
    const uint8_t choice = data[0];
    if (choice & 1) Build_Scene(); else Empty_Mesh_Store();
    const int32_t offset = (choice & 2) ? -1000 : 0;

    std::vector<std::string> lines(1);
    for (size_t i = 1; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n') lines.emplace_back();
        else lines.back() += c;
    }
    Read_Mesh_Text(lines, offset, 0, -offset, (choice & 4) ? 255 : 11823615);
    Check_Invariants();
    return 0;
}
