// The common size of the vertex tables, for passes that read a face's corners.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "mesh/mesh.h"

// Corners are only read from entries that every vertex table holds; the tables'
// common size is taken once per pass.
struct Vertex_Limit {
    std::size_t size = std::min({View_Vertex.size(), Model_Vertex.size(), Screen_Point.size()});

    bool Holds(int32_t index) const {
        return index >= 0 && static_cast<std::size_t>(index) < size;
    }
    bool Holds(const Face_Record& face) const {
        return Holds(face.A) && Holds(face.B) && Holds(face.C);
    }
};
