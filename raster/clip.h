// Polygon clipping against a guard rectangle, so far-off coordinates stay cheap and in range.
#pragma once

#include <span>
#include <vector>

#include "surface/surface.h"

namespace Raster {

struct Clip_Point {
    double X = 0, Y = 0;
};

struct Clip_Rect {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The image grown by a wide margin: clipping there keeps every pixel inside the
// image as the unclipped polygon would draw it, unless an edge runs beyond the margin.
Clip_Rect Guard_Rect(int width, int height);

// out = the polygon clipped to rect (Sutherland-Hodgman). A polygon entirely
// inside rect is copied unchanged; one entirely outside gives no points.
void Clip_Polygon(std::span<const Surface::Point> points, const Clip_Rect& rect,
                  std::vector<Clip_Point>& out);

}  // namespace Raster
