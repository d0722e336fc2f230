// The painter's order: visible faces keyed by depth and sorted far to near.
#include "render/painter_order.h"

#include <algorithm>
#include <array>
#include <utility>

#include "render/render.h"
#include "render/vertex_limit.h"

namespace {

// Intermediates in double: products of two floats are exact in it.
using Real = double;

float To_Float(Real value) { return static_cast<float>(value); }

// Twice the signed screen area; positive when a, b, c run counterclockwise on
// the y-down surface. NaN points give NaN, which is not positive.
Real Screen_Area(const Face_Record& face) {
    const Point_Record a = Screen_Point[face.A], b = Screen_Point[face.B], c = Screen_Point[face.C];
    const float ux = To_Float(Real(a.X) - b.X), uy = To_Float(Real(a.Y) - b.Y);
    const float wx = To_Float(Real(c.X) - b.X), wy = To_Float(Real(c.Y) - b.Y);
    return Real(wy) * ux - Real(wx) * uy;
}

// Sum of the turned depths (B, A, C); NaN or infinite sums still give a key
// because Round_To_Int32 maps them to 0 or the ends of the range.
int32_t Depth_Key(Face_Record& face) {
    face.Depth = To_Float(Real(View_Vertex[face.B].Z) + View_Vertex[face.A].Z +
                          View_Vertex[face.C].Z);
    return Round_To_Int32(face.Depth);
}

struct Range {
    int32_t lo, hi;
};

// The sort's working table and the right halves waiting while the left half is
// sorted, as the recursion would hold them; kept between frames so ordering
// allocates only when scenes grow.
std::vector<Keyed_Face> Keyed;
std::vector<Range> Pending_Ranges;

// Lists which of the places from + direction * k (k < Block) stop the scan, as
// steps k in the order the scan meets them; returns how many. The left scan (+1)
// stops at a key not above x, the right one (-1) at a key not below it.
template <int32_t Direction, int32_t Block>
int32_t List_Stops(const Keyed_Face* entry, int32_t from, int32_t x, std::array<uint8_t, Block>& step) {
    int32_t stops = 0;
    for (int32_t k = 0; k < Block; ++k) {
        step[static_cast<std::size_t>(stops)] = static_cast<uint8_t>(k);
        const int32_t key = entry[from + Direction * k].key;
        stops += Direction > 0 ? !(key > x) : !(key < x);
    }
    return stops;
}

// The exchanges the two scans of a pass make while there is room for a block of
// places between them, found a block at a time without a branch per key: each
// scan's stops in a block are listed, then paired in order, as the scans pair them.
// Every stop listed on the left lies before every stop listed on the right, and
// the scans never reach the ends of the range here. i and j are left just past
// the last pair exchanged, where the scans go on from.
template <int32_t Block>
void Exchange_By_Blocks(Keyed_Face* entry, int32_t x, int32_t& i, int32_t& j) {
    std::array<uint8_t, Block> left{}, right{};
    int32_t left_count = 0, left_used = 0, right_count = 0, right_used = 0;
    int32_t left_base = 0, right_base = 0;
    int32_t unseen_left = i, unseen_right = j;  // the places not yet looked at
    int32_t last_left = -1, last_right = -1;
    for (;;) {
        if (left_used == left_count) {
            if (unseen_right - unseen_left + 1 < Block) break;
            left_base = unseen_left;
            left_count = List_Stops<+1, Block>(entry, left_base, x, left);
            left_used = 0;
            unseen_left += Block;
        }
        if (right_used == right_count) {
            if (unseen_right - unseen_left + 1 < Block) break;
            right_base = unseen_right;
            right_count = List_Stops<-1, Block>(entry, right_base, x, right);
            right_used = 0;
            unseen_right -= Block;
        }
        const int32_t pairs = std::min(left_count - left_used, right_count - right_used);
        for (int32_t m = 0; m < pairs; ++m) {
            last_left = left_base + left[static_cast<std::size_t>(left_used + m)];
            last_right = right_base - right[static_cast<std::size_t>(right_used + m)];
            std::swap(entry[last_left], entry[last_right]);
        }
        left_used += pairs;
        right_used += pairs;
    }
    if (last_left >= 0) {
        i = last_left + 1;
        j = last_right - 1;
    }
}

// One pass of the exchange sort over lo .. hi; returns where i and j stopped.
std::pair<int32_t, int32_t> Partition(Keyed_Face* entry, int32_t lo, int32_t hi) {
    const int32_t x = entry[lo + (hi - lo) / 2].key;
    int32_t i = lo, j = hi;
    // Blocks of 16 places, of 8 in shorter ranges; the shortest are scanned place by place.
    if (hi - lo + 1 >= 32)
        Exchange_By_Blocks<16>(entry, x, i, j);
    else if (hi - lo + 1 >= 16)
        Exchange_By_Blocks<8>(entry, x, i, j);
    while (i <= j) {
        while (entry[i].key > x && i < hi) ++i;
        while (entry[j].key < x && j > lo) --j;
        if (i <= j) {
            if (i < j) std::swap(entry[i], entry[j]);
            ++i;
            --j;
        }
    }
    return {i, j};
}

}  // namespace

// The recursive sort(lo, j) then sort(i, hi), run from a stack so that the
// exchanges happen in the same sequence without a recursion as deep as the
// scene: (i, hi) waits until everything under lo .. j is done. Waiting ranges
// are disjoint and at least two long, so there are at most count / 2 of them.
void Exchange_Sort(std::span<Keyed_Face> entries) {
    const auto count = static_cast<int32_t>(entries.size());
    if (count < 2) return;
    Keyed_Face* const entry = entries.data();
    Pending_Ranges.clear();
    Pending_Ranges.reserve(static_cast<std::size_t>(count) / 2 + 1);
    Pending_Ranges.push_back({0, count - 1});
    while (!Pending_Ranges.empty()) {
        Range range = Pending_Ranges.back();
        Pending_Ranges.pop_back();
        for (;;) {
            const auto [i, j] = Partition(entry, range.lo, range.hi);
            if (i < range.hi) Pending_Ranges.push_back({i, range.hi});
            if (!(range.lo < j)) break;
            range.hi = j;
        }
    }
}

void Order_Faces(std::vector<int32_t>& depth, std::vector<int32_t>& order) {
    const auto count = static_cast<int32_t>(std::min<std::size_t>(
        {static_cast<std::size_t>(Faces_In_Use()), depth.size(), order.size()}));
    if (Keyed.size() < static_cast<std::size_t>(count)) Keyed.resize(static_cast<std::size_t>(count));
    const Vertex_Limit corners;
    for (int32_t f = 0; f < count; ++f) {
        Face_Record& face = Face[f];
        // Clockwise, edge-on and NaN triangles face away from the viewer.
        const bool visible = corners.Holds(face) && Screen_Area(face) > 0;
        Keyed[f] = {visible ? Depth_Key(face) : Hidden_Key, f};
    }
    Exchange_Sort(std::span(Keyed.data(), static_cast<std::size_t>(count)));
    for (int32_t p = 0; p < count; ++p) {
        depth[p] = Keyed[p].key;
        order[p] = Keyed[p].face;
    }
}

