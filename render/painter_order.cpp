// The painter's order: visible faces keyed by depth and sorted far to near.
#include "render/painter_order.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/render.h"
#include "render/vertex_limit.h"

namespace {

// Twice the signed screen area; positive when a, b, c run counterclockwise on
// the y-down surface. NaN points give NaN, which is not positive.
Double_Real Screen_Area(const Face_Record& face) {
    const Point_Record a = Screen_Point[face.A], b = Screen_Point[face.B], c = Screen_Point[face.C];
    const float ux = To_Float(Double_Real(a.X) - b.X), uy = To_Float(Double_Real(a.Y) - b.Y);
    const float wx = To_Float(Double_Real(c.X) - b.X), wy = To_Float(Double_Real(c.Y) - b.Y);
    return Double_Real(wy) * ux - Double_Real(wx) * uy;
}

// Sum of the turned depths (B, A, C); NaN or infinite sums still give a key
// because Round_To_Int32 maps them to 0 or the ends of the range.
int32_t Depth_Key(Face_Record& face) {
    face.Depth = To_Float(Double_Real(View_Vertex[face.B].Z) + View_Vertex[face.A].Z +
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

// The rest of a pass from i, j, place by place, as the recursion makes it.
constexpr void Scan_Places(Keyed_Face* entry, int32_t x, int32_t lo, int32_t hi, int32_t& i,
                           int32_t& j) {
    while (i <= j) {
        while (entry[i].key > x && i < hi) ++i;
        while (entry[j].key < x && j > lo) --j;
        if (i <= j) {
            if (i < j) std::swap(entry[i], entry[j]);
            ++i;
            --j;
        }
    }
}

// The scans' stops among the places from + k (k < width <= 64): bit k of left is
// set where the left scan stops (a key not above x), of right where the right one
// stops (a key not below x).
void Mask_Stops(const Keyed_Face* entry, int32_t from, int32_t width, int32_t x, uint64_t& left,
                uint64_t& right) {
    uint64_t above = 0, below = 0;
    int32_t k = 0;
#if defined(__SSE2__)
    // Four keys at a time; a last group reaching back over places already seen
    // sets the same bits again, so no place past the window is read.
    const __m128i xs = _mm_set1_epi32(x);
    const auto compare_four = [&](int32_t at) {
        const auto* place = reinterpret_cast<const __m128i*>(entry + from + at);
        const __m128 low = _mm_castsi128_ps(_mm_loadu_si128(place));
        const __m128 high = _mm_castsi128_ps(_mm_loadu_si128(place + 1));
        const __m128i keys = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
        const int over = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(keys, xs)));
        const int under = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(keys, xs)));
        above |= static_cast<uint64_t>(over) << at;
        below |= static_cast<uint64_t>(under) << at;
    };
    if (width >= 4) {
        for (; k + 4 <= width; k += 4) compare_four(k);
        if (k < width) compare_four(width - 4);
        k = width;
    }
#endif
    for (; k < width; ++k) {
        const int32_t key = entry[from + k].key;
        above |= static_cast<uint64_t>(key > x) << k;
        below |= static_cast<uint64_t>(key < x) << k;
    }
    const uint64_t window = ~uint64_t{0} >> (64 - width);
    left = ~above & window;
    right = ~below & window;
}

// The rest of a pass from i .. j, all of whose places still hold the keys they
// came with. Places before i hold keys not below x and places after j keys not
// above x, so a scan running past j stops at j + 1 and one running back past the
// left stop stops just before it: the stops come from masks of the keys as they
// are, paired in order with no branch per key.
void Finish_Pass(Keyed_Face* entry, int32_t x, int32_t lo, int32_t hi, int32_t& i, int32_t& j) {
    if (i > j) return;
    if (j - i + 1 > 64) {  // blocks found no exchange
        Scan_Places(entry, x, lo, hi, i, j);
        return;
    }
    const int32_t from = i, width = j - i + 1;
    uint64_t left = 0, right = 0;
    Mask_Stops(entry, from, width, x, left, right);
    // The scans stop at the ends of the range whatever the key there.
    if (j == hi) left |= uint64_t{1} << (width - 1);
    if (i == lo) right |= 1;
    int32_t a = 0, b = width - 1;  // i and j less from
    for (;;) {
        const int32_t stop_left = std::min(std::countr_zero(left), b + 1);
        const int32_t last_right = static_cast<int32_t>(std::bit_width(right)) - 1;
        const int32_t stop_right = std::max(last_right, stop_left - 1);
        if (stop_left > stop_right) {
            a = stop_left;
            b = stop_right;
            break;
        }
        if (stop_left < stop_right) std::swap(entry[from + stop_left], entry[from + stop_right]);
        left &= left - 1;
        right ^= uint64_t{1} << stop_right;
        a = stop_left + 1;
        b = stop_right - 1;
        if (a > b) break;
    }
    i = from + a;
    j = from + b;
}

// One pass of the exchange sort over lo .. hi; returns where i and j stopped.
std::pair<int32_t, int32_t> Partition(Keyed_Face* entry, int32_t lo, int32_t hi) {
    const int32_t x = entry[lo + (hi - lo) / 2].key;
    int32_t i = lo, j = hi;
    // Blocks of 16 places, of 8 in shorter ranges; the rest of the pass by masks.
    if (hi - lo + 1 >= 32)
        Exchange_By_Blocks<16>(entry, x, i, j);
    else if (hi - lo + 1 >= 16)
        Exchange_By_Blocks<8>(entry, x, i, j);
    Finish_Pass(entry, x, lo, hi, i, j);
    return {i, j};
}

// Ranges this long and shorter are ordered from a table.
constexpr int32_t Short_Range = 5;

constexpr int32_t Power(int32_t base, int32_t exponent) {
    return exponent == 0 ? 1 : base * Power(base, exponent - 1);
}

// The recursion itself, on N entries.
template <int32_t N>
constexpr void Short_Recursion(std::array<Keyed_Face, N>& entry, int32_t lo, int32_t hi) {
    int32_t i = lo, j = hi;
    Scan_Places(entry.data(), entry[static_cast<std::size_t>(lo + (hi - lo) / 2)].key, lo, hi, i, j);
    if (lo < j) Short_Recursion<N>(entry, lo, j);
    if (i < hi) Short_Recursion<N>(entry, i, hi);
}

// For every N keys, by the code of their ranks (how many keys lie below each, in
// base N), the places the recursion moves them from. Ranks compare as the keys do,
// so sorting the ranks makes the keys' exchanges.
template <int32_t N>
constexpr std::array<std::array<uint8_t, N>, Power(N, N)> Make_Short_Orders() {
    std::array<std::array<uint8_t, N>, Power(N, N)> table{};
    for (int32_t code = 0; code < Power(N, N); ++code) {
        std::array<Keyed_Face, N> entry{};
        int32_t rest = code;
        for (int32_t p = 0; p < N; ++p, rest /= N) entry[static_cast<std::size_t>(p)] = {rest % N, p};
        Short_Recursion<N>(entry, 0, N - 1);
        for (std::size_t p = 0; p < N; ++p)
            table[static_cast<std::size_t>(code)][p] = static_cast<uint8_t>(entry[p].face);
    }
    return table;
}

template <int32_t N>
constexpr auto Short_Orders = Make_Short_Orders<N>();

// Sorts the N entries from lo as the recursion would, without a branch on the keys.
template <int32_t N>
void Order_Short(Keyed_Face* entry, int32_t lo) {
    std::array<Keyed_Face, N> copy;
    std::copy_n(entry + lo, N, copy.begin());
    int32_t code = 0;
    for (int32_t p = 0, weight = 1; p < N; ++p, weight *= N)
        for (const Keyed_Face& other : copy)
            code += weight * (other.key < copy[static_cast<std::size_t>(p)].key);
    for (const uint8_t from : Short_Orders<N>[static_cast<std::size_t>(code)]) entry[lo++] = copy[from];
}

// Orders lo .. hi at once if it is short; returns whether it did.
bool Ordered_If_Short(Keyed_Face* entry, int32_t lo, int32_t hi) {
    static_assert(Short_Range == 5);
    switch (hi - lo + 1) {
        case 0:
        case 1: return true;
        case 2: Order_Short<2>(entry, lo); return true;
        case 3: Order_Short<3>(entry, lo); return true;
        case 4: Order_Short<4>(entry, lo); return true;
        case 5: Order_Short<5>(entry, lo); return true;
        default: return false;
    }
}

// Where every key of a range is the same, every place stops both scans: a pass
// reverses the range and leaves its halves (less the middle place of an odd
// range) to be sorted alike.
void Arrange_Equal_Keys(Keyed_Face* entry, int32_t lo, int32_t hi) {
    while (lo < hi) {
        const int32_t half = (hi - lo + 1) / 2;
        std::reverse(entry + lo, entry + hi + 1);
        Arrange_Equal_Keys(entry, lo, lo + half - 1);  // as deep as the range is long in bits
        lo = hi - half + 1;
    }
}

// Ranges this long and longer are first looked at for equal keys: the faces turned
// away share one key and end up in long runs of it.
constexpr int32_t Equal_Run = 16;

bool All_Keys_Equal(const Keyed_Face* entry, int32_t lo, int32_t hi) {
    const int32_t x = entry[lo].key;
    if (entry[hi].key != x || entry[lo + (hi - lo) / 2].key != x) return false;
    for (int32_t p = lo + 1; p < hi; ++p)
        if (entry[p].key != x) return false;
    return true;
}

}  // namespace

// The recursive sort(lo, j) then sort(i, hi), run from a stack. The two ranges a
// pass leaves are disjoint and sorted independently, so the order they are done in
// does not change the outcome; short ones are ordered at once instead of waiting.
// Waiting ranges are disjoint and longer than Short_Range, so there are fewer than
// count / 2 of them.
void Exchange_Sort(std::span<Keyed_Face> entries) {
    const auto count = static_cast<int32_t>(entries.size());
    Keyed_Face* const entry = entries.data();
    if (Ordered_If_Short(entry, 0, count - 1)) return;
    if (Pending_Ranges.size() < static_cast<std::size_t>(count) / 2)
        Pending_Ranges.resize(static_cast<std::size_t>(count) / 2);
    Range* const bottom = Pending_Ranges.data();
    Range* top = bottom;
    Range range{0, count - 1};
    for (;;) {
        if (range.hi - range.lo + 1 >= Equal_Run && All_Keys_Equal(entry, range.lo, range.hi)) {
            Arrange_Equal_Keys(entry, range.lo, range.hi);
        } else {
            const auto [i, j] = Partition(entry, range.lo, range.hi);
            if (i < range.hi && !Ordered_If_Short(entry, i, range.hi)) *top++ = {i, range.hi};
            if (range.lo < j && !Ordered_If_Short(entry, range.lo, j)) {
                range.hi = j;
                continue;
            }
        }
        if (top == bottom) break;
        range = *--top;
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

