// Polygon clipping against the guard rectangle, one axis at a time.
#include "raster/clip.h"

namespace Raster {

namespace {

constexpr double Guard_Margin = 4096;  // pixels beyond each image edge

// Keeps the part of polygon `in` on the inside of one edge; inside(p) and
// cross(a, b) give the side test and the intersection with the edge line.
template <typename Inside, typename Cross>
void Clip_Edge(const std::vector<Clip_Point>& in, std::vector<Clip_Point>& out, Inside inside,
               Cross cross) {
    out.clear();
    if (in.empty()) return;
    Clip_Point previous = in.back();
    bool previous_inside = inside(previous);
    for (const Clip_Point& current : in) {
        const bool current_inside = inside(current);
        if (current_inside != previous_inside) out.push_back(cross(previous, current));
        if (current_inside) out.push_back(current);
        previous = current;
        previous_inside = current_inside;
    }
}

Clip_Point At_X(const Clip_Point& a, const Clip_Point& b, double x) {
    return {x, a.Y + (b.Y - a.Y) * ((x - a.X) / (b.X - a.X))};
}

Clip_Point At_Y(const Clip_Point& a, const Clip_Point& b, double y) {
    return {a.X + (b.X - a.X) * ((y - a.Y) / (b.Y - a.Y)), y};
}

}  // namespace

Clip_Rect Guard_Rect(int width, int height) {
    return {-Guard_Margin, -Guard_Margin, width + Guard_Margin, height + Guard_Margin};
}

void Clip_Polygon(std::span<const Surface::Point> points, const Clip_Rect& rect,
                  std::vector<Clip_Point>& out) {
    out.resize(points.size());
    bool all_inside = true;
    for (size_t i = 0; i < points.size(); ++i) {
        const Surface::Point& p = points[i];
        out[i] = {p.X, p.Y};
        all_inside &= p.X >= rect.Left && p.X <= rect.Right && p.Y >= rect.Top && p.Y <= rect.Bottom;
    }
    if (all_inside) return;

    thread_local std::vector<Clip_Point> work;
    Clip_Edge(out, work, [&](const Clip_Point& p) { return p.X >= rect.Left; },
              [&](const Clip_Point& a, const Clip_Point& b) { return At_X(a, b, rect.Left); });
    Clip_Edge(work, out, [&](const Clip_Point& p) { return p.X <= rect.Right; },
              [&](const Clip_Point& a, const Clip_Point& b) { return At_X(a, b, rect.Right); });
    Clip_Edge(out, work, [&](const Clip_Point& p) { return p.Y >= rect.Top; },
              [&](const Clip_Point& a, const Clip_Point& b) { return At_Y(a, b, rect.Top); });
    Clip_Edge(work, out, [&](const Clip_Point& p) { return p.Y <= rect.Bottom; },
              [&](const Clip_Point& a, const Clip_Point& b) { return At_Y(a, b, rect.Bottom); });
}

}  // namespace Raster
