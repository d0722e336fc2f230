// The scene builders: the chequered floor and one box per lit dot of the dot raster.
#include <algorithm>
#include <array>

#include "mesh/mesh.h"

namespace {

constexpr int32_t First_Tile_Colour = Bgr(255, 105, 180);   // 11823615, hot pink
constexpr int32_t Second_Tile_Colour = Bgr(255, 192, 203);  // 13353215, pink
constexpr int32_t Tile_Back_Colour = Bgr(0, 0, 0);
constexpr float Box_Side_Factor = 0.8f;

// Once the store cannot take another object the reader would ignore every
// further one, so huge grid sizes stop here instead of looping on.
bool Store_Has_Room(int32_t vertices, int32_t faces) {
    return static_cast<int64_t>(Vertex_Count) + vertices < Store_Capacity &&
           static_cast<int64_t>(Face_Count) + faces < Store_Capacity;
}

// origin + cell * n in 64 bits, so no product of two int32 can overflow.
float Grid_Line(int32_t origin, int32_t cell, int64_t n) {
    return static_cast<float>(origin + static_cast<int64_t>(cell) * n);
}

// Cells the raster does not hold count as dark.
int32_t Raster_Cell(const Dot_Matrix& raster, int64_t row, int64_t column) {
    if (row > raster.Last_Row || column > raster.Last_Column) return 0;
    const auto at = static_cast<size_t>(row * (int64_t{raster.Last_Column} + 1) + column);
    return at < raster.Cells.size() ? raster.Cells[at] : 0;
}

int32_t Component(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, 255));
}

// One component of row i's colour from the sign colour's; exact for 0 and 255.
int32_t Row_Component(int32_t base, int64_t i) {
    return Component((base * (100 + 44 * i) + (255 - base) * 24 * i + 127) / 255);
}

int32_t Row_Colour(int64_t i) {
    return Bgr(Row_Component(Sign_Colour & 0xFF, i), Row_Component(Sign_Colour >> 8 & 0xFF, i),
               Row_Component(Sign_Colour >> 16 & 0xFF, i));
}

void Write_Tile(int32_t origin_x, int32_t origin_y, int32_t cell, int32_t level, int32_t i,
                int32_t j) {
    const auto z = static_cast<float>(level);
    const std::array<Corner_Point, 3> corners{{
        {Grid_Line(origin_x, cell, j), Grid_Line(origin_y, cell, i), z},
        {Grid_Line(origin_x, cell, int64_t{j} + 1), Grid_Line(origin_y, cell, i), z},
        {Grid_Line(origin_x, cell, int64_t{j} + 1), Grid_Line(origin_y, cell, int64_t{i} + 1), z},
    }};
    const int32_t colour = (int64_t{i} + j) % 2 == 0 ? First_Tile_Colour : Second_Tile_Colour;
    Write_Rectangle(corners, colour, Tile_Back_Colour);
}

void Write_Dot_Box(int32_t origin_x, int32_t origin_y, int32_t cell, int32_t i, int32_t j) {
    const long double side = static_cast<long double>(Box_Side_Factor) * cell;
    const long double x = static_cast<long double>(origin_x) + static_cast<long double>(cell) * j;
    const long double y = static_cast<long double>(origin_y) + static_cast<long double>(cell) * i;
    const auto far_x = static_cast<float>(x + side);
    const auto far_y = static_cast<float>(y + side);
    const std::array<Corner_Point, 4> corners{{
        {static_cast<float>(x), static_cast<float>(y), 0},
        {far_x, static_cast<float>(y), 0},
        {far_x, far_y, 0},
        {far_x, far_y, static_cast<float>(j)},
    }};
    Write_Box(corners, Row_Colour(i), Sign_Colour);
}

}  // namespace

int32_t Sign_Colour = Red_Sign;

void Build_Floor_Grid(int32_t origin_x, int32_t origin_y, int32_t columns, int32_t rows,
                      int32_t cell, int32_t level) {
    if (Quick_Mode == 1) return;
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < columns; ++j) {
            if (!Store_Has_Room(4, 4)) return;
            Write_Tile(origin_x, origin_y, cell, level, i, j);
        }
    }
}

void Build_Dot_Boxes(const Dot_Matrix& raster, int32_t origin_x, int32_t origin_y,
                     int32_t columns, int32_t rows, int32_t cell) {
    // Rows and columns past the raster are dark: the loops need not visit them.
    const int32_t last_i = std::min(rows, raster.Last_Row);
    const int32_t last_j = std::min(columns, raster.Last_Column);
    for (int32_t i = 0; i < last_i; ++i) {
        for (int32_t j = 0; j < last_j; ++j) {
            if (Raster_Cell(raster, int64_t{i} + 1, int64_t{j} + 1) != 1) continue;
            if (!Store_Has_Room(8, 12)) return;
            Write_Dot_Box(origin_x, origin_y, cell, i, j);
        }
    }
}
