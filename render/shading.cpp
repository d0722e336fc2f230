// Face normals and flat shading against the light.
#include <algorithm>
#include <cmath>
#include <limits>

#include "render/render.h"
#include "render/vertex_limit.h"

namespace {

// Every intermediate is a Double_Real: unlike Extended_Real, it vectorises.

Vertex_Record Difference(const Vertex_Record& to, const Vertex_Record& from) {
    return {To_Float(Double_Real(to.X) - from.X), To_Float(Double_Real(to.Y) - from.Y),
            To_Float(Double_Real(to.Z) - from.Z)};
}

}  // namespace

// A face with a corner outside the vertex tables gets a zero normal: it is never
// lit, and Order_Faces hides it.
void Compute_Normals() {
    const int32_t count = Faces_In_Use();
    const Vertex_Limit corners;
    for (int32_t f = 0; f < count; ++f) {
        Face_Record& face = Face[f];
        if (!corners.Holds(face)) {
            face.Nx = face.Ny = face.Nz = face.Norm_Len = 0;
            continue;
        }
        const Vertex_Record& p = Model_Vertex[face.A];
        const Vertex_Record e1 = Difference(Model_Vertex[face.B], p);
        const Vertex_Record e2 = Difference(Model_Vertex[face.C], p);
        face.Nx = To_Float(Double_Real(e2.Z) * e1.Y - Double_Real(e2.Y) * e1.Z);
        face.Ny = To_Float(Double_Real(e2.X) * e1.Z - Double_Real(e2.Z) * e1.X);
        face.Nz = To_Float(Double_Real(e2.Y) * e1.X - Double_Real(e2.X) * e1.Y);
        face.Norm_Len = To_Float(
            std::sqrt(Double_Real(face.Nx) * face.Nx + Double_Real(face.Ny) * face.Ny + Double_Real(face.Nz) * face.Nz));
    }
}

// A zero-length normal has no direction: NaN, which fails every "> 0" test, so
// such a face (and a face index outside the table) is never painted.
float Face_Shade(int32_t face) {
    constexpr float no_shade = std::numeric_limits<float>::quiet_NaN();
    if (face < 0 || static_cast<std::size_t>(face) >= Face.size()) return no_shade;
    const Face_Record& record = Face[face];
    if (record.Norm_Len == 0) return no_shade;
    const Double_Real length = record.Norm_Len;
    return To_Float(Double_Real(record.Tx) / length * Light_Dir.X + Double_Real(record.Ty) / length * Light_Dir.Y +
                    Double_Real(record.Tz) / length * Light_Dir.Z);
}

