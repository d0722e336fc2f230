// Vertex commit, rotation of vertices and normals, and perspective projection.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "render/render.h"

// Storing an out-of-range long double in a float must give an infinity, not UB.
static_assert(std::numeric_limits<float>::is_iec559);

namespace {

// The once-a-frame matrix in Extended_Real, the per-vertex work in Double_Real.
constexpr Extended_Real Degree_Factor = 0.0174532925199433L;

using Matrix = std::array<std::array<float, 3>, 3>;  // (row, column)


int32_t Within(int32_t count, std::size_t table_size) {
    const auto size = static_cast<int64_t>(table_size);
    return static_cast<int32_t>(std::clamp<int64_t>(count, 0, std::min<int64_t>(size, INT32_MAX)));
}

// The transpose of Rz(c) Ry(b) Rx(a): the scene turns by -a, -b, -c.
Matrix Rotation_Matrix(float angle_x, float angle_y, float angle_z) {
    const Extended_Real a = angle_x * Degree_Factor;
    const Extended_Real b = angle_y * Degree_Factor;
    const Extended_Real c = angle_z * Degree_Factor;
    const Extended_Real cx = To_Float(std::cos(a)), sx = To_Float(std::sin(a));
    const Extended_Real cy = To_Float(std::cos(b)), sy = To_Float(std::sin(b));
    const Extended_Real cz = To_Float(std::cos(c)), sz = To_Float(std::sin(c));
    return {{
        {To_Float(cy * cz), To_Float(cy * sz), To_Float(-sy)},
        {To_Float(sy * cz * sx - cx * sz), To_Float(sy * sz * sx + cz * cx), To_Float(cy * sx)},
        {To_Float(sy * cz * cx + sx * sz), To_Float(sy * sz * cx - sx * cz), To_Float(cy * cx)},
    }};
}

// One matrix row times (x, y, z), summed left to right.
float Row_Times(const std::array<float, 3>& row, float x, float y, float z) {
    return To_Float(Double_Real(x) * row[0] + Double_Real(y) * row[1] + Double_Real(z) * row[2]);
}

}  // namespace

int32_t Vertices_In_Use() {
    const std::size_t size =
        std::min({View_Vertex.size(), Model_Vertex.size(), Screen_Point.size()});
    return Within(Vertex_Count, size);
}

int32_t Faces_In_Use() {
    return Within(Face_Count, std::min({Face.size(), Face_Depth.size(), Face_Order.size()}));
}

void Commit_Vertices() {
    const int32_t count = Vertices_In_Use();
    for (int32_t i = 0; i < count; ++i) Model_Vertex[i] = View_Vertex[i];
}

namespace {

Vertex_Record Turned(const Matrix& m, const Vertex_Record& v) {
    return {Row_Times(m[0], v.X, v.Y, v.Z), Row_Times(m[1], v.X, v.Y, v.Z), Row_Times(m[2], v.X, v.Y, v.Z)};
}

}  // namespace

Vertex_Record Turned_Point(const Vertex_Record& point, float angle_x, float angle_y, float angle_z) {
    return Turned(Rotation_Matrix(angle_x, angle_y, angle_z), point);
}

void Rotate_Scene(float angle_x, float angle_y, float angle_z) {
    const Matrix m = Rotation_Matrix(angle_x, angle_y, angle_z);
    const int32_t vertices = Vertices_In_Use();
    for (int32_t i = 0; i < vertices; ++i) View_Vertex[i] = Turned(m, Model_Vertex[i]);
    const int32_t faces = Faces_In_Use();
    for (int32_t f = 0; f < faces; ++f) {
        Face_Record& face = Face[f];
        face.Tx = Row_Times(m[0], face.Nx, face.Ny, face.Nz);
        face.Ty = Row_Times(m[1], face.Nx, face.Ny, face.Nz);
        face.Tz = Row_Times(m[2], face.Nx, face.Ny, face.Nz);
    }
}

// No near plane: d = 0 gives infinities or NaN, d < 0 mirrors through the centre;
// the area test then hides NaN faces and the surface skips non-finite points.
void Project_Vertices() {
    const int32_t count = Vertices_In_Use();
    const Camera_Record camera = Camera;  // read once: stores into Screen_Point could alias it
    const Vertex_Record* view = View_Vertex.data();
    Point_Record* screen = Screen_Point.data();
    for (int32_t i = 0; i < count; ++i) {
        const Vertex_Record v = view[i];
        const Double_Real d = Double_Real(camera.Z) + v.Z;
        screen[i] = {To_Float(Double_Real(camera.Zoom) * v.X / d + camera.X),
                     To_Float(Double_Real(camera.Zoom) * v.Y / d + camera.Y)};
    }
}
