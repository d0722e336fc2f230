// Triangles in QPainter's own fixed-point steps (16.16 fill, 26.6 lines), so the pixels agree.
#include "raster/triangle.h"
#include "raster/triangle_stores.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace Raster {

namespace {

constexpr int Coordinate_Limit = 1'000'000;  // pixels; keeps every 64-bit product below 2^55
constexpr int64_t One = 1 << 16;             // 1.0 in 16.16 fixed point
constexpr int64_t From_26_6 = One >> 6;      // a 26.6 coordinate times this is 16.16
// A side is nearly axis-aligned when its minor coordinate moves less than a
// quarter pixel a step.
constexpr int64_t Nearly_Axis_Aligned = One / 4;

int64_t Floor_Div(int64_t a, int64_t b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int64_t Ceil_Div(int64_t a, int64_t b) { return -Floor_Div(-a, b); }

// ---- Fill: the pixels whose centres lie inside, as QPainter's aliased scan converter finds them.

// An edge's 16.16 crossing with the current row's centre line, plus half a pixel,
// so that x >> 16 is the first pixel whose centre lies to its right.
struct Edge {
    int64_t x;
    int64_t step;  // 16.16 per row
};

// The slope is truncated to 16.16 and x is evaluated at the first visible row, then
// stepped: QPainter's rounding, which decides pixels whose centre is on the edge.
Edge Make_Edge(QPoint upper, QPoint lower, int row) {
    const int64_t dx = lower.x() - upper.x(), dy = lower.y() - upper.y();
    const int64_t step = dx * One / dy;
    const int64_t to_row = (row - upper.y()) * One + One / 2;
    return {upper.x() * One + One / 2 + ((step * to_row) >> 16), step};
}

// Sets n > 0 words from p with a few block stores whose ends overlap: spans are short
// and of every length, so a branch per length class beats a loop of varying count.
void Fill_Span(uint32_t* p, int64_t n, const uint32_t (&block)[8]) {
    if (n >= 8) {
        for (int64_t i = 0; i + 8 < n; i += 8) std::memcpy(p + i, block, sizeof block);
        std::memcpy(p + n - 8, block, sizeof block);
    } else if (n >= 4) {
        std::memcpy(p, block, 4 * sizeof(uint32_t));
        std::memcpy(p + n - 4, block, 4 * sizeof(uint32_t));
    } else if (n >= 2) {
        std::memcpy(p, block, 2 * sizeof(uint32_t));
        std::memcpy(p + n - 2, block, 2 * sizeof(uint32_t));
    } else {
        *p = block[0];
    }
}

// Calls fill(first word, count) for the span of each row in [row, end) between
// edges a and b, whichever is left; steps both.
template <typename Fill>
inline void For_Spans(const Pixel_Rows raster, Edge a, Edge b, int row, int end, Fill fill) {
    for (; row < end; ++row) {
        const int64_t first = std::max<int64_t>(std::min(a.x, b.x) >> 16, 0);
        const int64_t last = std::min<int64_t>(std::max(a.x, b.x) >> 16, raster.width);
        if (first < last) fill(raster.Row(row) + first, last - first);
        a.x += a.step;
        b.x += b.step;
    }
}

void Fill_Rows_Narrow(const Pixel_Rows raster, Edge a, Edge b, int row, int end, uint32_t colour) {
    const uint32_t block[8] = {colour, colour, colour, colour, colour, colour, colour, colour};
    For_Spans(raster, a, b, row, end, [&](uint32_t* p, int64_t n) { Fill_Span(p, n, block); });
}

using Fill_Rows_Function = void (*)(const Pixel_Rows, Edge, Edge, int, int, uint32_t);

#if defined(__x86_64__) && defined(__GNUC__)
// Spans are short and of every length: one masked store takes up to 16 words
// without a branch on the length.
__attribute__((target("avx512f"), flatten)) void Fill_Rows_Wide(const Pixel_Rows raster, Edge a, Edge b,
                                                                int row, int end, uint32_t colour) {
    const __m512i words = _mm512_set1_epi32(static_cast<int>(colour));
    For_Spans(raster, a, b, row, end, [&](uint32_t* p, int64_t n) __attribute__((target("avx512f"))) {
        for (; n > 16; n -= 16, p += 16) _mm512_storeu_si512(p, words);
        _mm512_mask_storeu_epi32(p, static_cast<__mmask16>((1u << n) - 1), words);
    });
}

Fill_Rows_Function Widest_Fill_Rows() {
    return __builtin_cpu_supports("avx512f") ? Fill_Rows_Wide : Fill_Rows_Narrow;
}
#else
Fill_Rows_Function Widest_Fill_Rows() { return Fill_Rows_Narrow; }
#endif

Fill_Rows_Function Fill_Rows = Widest_Fill_Rows();

void Add_Section(Triangle_Plan& plan, int begin, int end, Edge a, Edge b) {
    plan.sections[plan.section_count++] = {begin, end, a.x, a.step, b.x, b.step};
}

// Corners sorted by y: the long edge top-bottom faces top-middle, then middle-bottom.
// An edge's crossing is linear in the row, so each section starts where it is cut.
void Plan_Fill(const Pixel_Rows& raster, QPoint top, QPoint middle, QPoint bottom,
               Triangle_Plan& plan) {
    const int begin = std::max(top.y(), 0), end = std::min(bottom.y(), raster.height);
    if (begin >= end) return;
    const int split = std::clamp(middle.y(), begin, end);
    const Edge long_edge = Make_Edge(top, bottom, begin);
    if (begin < split) Add_Section(plan, begin, split, long_edge, Make_Edge(top, middle, begin));
    if (split < end)  // the long edge stepped on to the split row: its crossing is linear in the row
        Add_Section(plan, split, end, {long_edge.x + (split - begin) * long_edge.step, long_edge.step},
                    Make_Edge(middle, bottom, split));
}

// ---- Outline: QPainter's cosmetic line, side by side, with its rules for the joins.

struct Pixel {
    int x, y;
    bool operator==(const Pixel&) const = default;
};
constexpr Pixel No_Pixel = {INT_MIN, INT_MIN};

// Directions along the major axis; a side doubling back is direction ^ 3 or ^ 12.
enum : int { Down = 1, Up = 2, Rightward = 4, Leftward = 8 };

// What one side hands to the next so the corner pixels come out as QPainter's.
struct Outline {
    Pixel_Rows raster;
    Triangle_Plan& plan;
    double x_min, x_max, y_min, y_max;  // pixels; sides are cut to this box first
    bool inside = false;                // every corner is in the box: no side needs cutting
    Pixel last = No_Pixel;              // the previous side's last pixel, if any
    int last_direction = 0;
    bool last_axis_aligned = false;
};

// Cuts the side to lo <= a <= hi along one axis, moving b along it; true if nothing
// is left. A cut end, or a vanished side, forgets the previous side's last pixel.
bool Clip_Axis(Outline& o, double lo, double hi, double& a1, double& b1, double& a2, double& b2) {
    if (a1 < lo) {
        if (a2 <= lo) return o.last = No_Pixel, true;
        b1 += (b2 - b1) / (a2 - a1) * (lo - a1), a1 = lo;
    } else if (a1 > hi) {
        if (a2 >= hi) return o.last = No_Pixel, true;
        b1 += (b2 - b1) / (a2 - a1) * (hi - a1), a1 = hi;
    }
    if (a2 < lo) {
        o.last = No_Pixel;
        b2 += (b2 - b1) / (a2 - a1) * (lo - a2), a2 = lo;
    } else if (a2 > hi) {
        o.last = No_Pixel;
        b2 += (b2 - b1) / (a2 - a1) * (hi - a2), a2 = hi;
    }
    return false;
}

// Cuts the side to the box, x first (QPainter's order and arithmetic); true if nothing is left.
bool Clip_Side(Outline& o, double& x1, double& y1, double& x2, double& y2) {
    return Clip_Axis(o, o.x_min, o.x_max, x1, y1, x2, y2) ||
           Clip_Axis(o, o.y_min, o.y_max, y1, x1, y2, x2);
}

int To_26_6(double pixels) { return static_cast<int>(pixels * 64.0); }  // truncates, as QPainter

// Steps k in [begin, end) keep (start + k * step) >> 16 within [0, limit): the line
// walks monotonically, so the visible steps are one interval found by division.
void Keep_Inside(int64_t start, int64_t step, int limit, int64_t& begin, int64_t& end) {
    const int64_t top = int64_t{limit} * One;
    const int64_t first = start + begin * step, last = start + (end - 1) * step;
    if (begin >= end || (std::min(first, last) >= 0 && std::max(first, last) < top)) return;
    if (step > 0) {
        begin = std::max(begin, Ceil_Div(-start, step));
        end = std::min(end, Ceil_Div(top - start, step));
    } else if (step < 0) {
        begin = std::max(begin, Floor_Div(start - top, -step) + 1);
        end = std::min(end, Floor_Div(start, -step) + 1);
    } else if (start < 0 || start >= top) {
        end = begin;
    }
}

// Plans `count` pixels: major m, m + 1, ...; minor n >> 16 stepping by inc; only those inside.
void Add_Run(Outline& o, bool vertical, int m, int64_t n, int64_t inc, int count) {
    const int major_limit = vertical ? o.raster.height : o.raster.width;
    int64_t begin = std::max(0, -m), end = std::min<int64_t>(count, int64_t{major_limit} - m);
    Keep_Inside(n, inc, vertical ? o.raster.width : o.raster.height, begin, end);
    if (begin >= end) return;
    // Runs along rows are walked from their top row down, band after band.
    const int64_t next = !vertical && inc < 0 ? end - 1 : begin;
    o.plan.runs[o.plan.run_count++] = {m, vertical, n, inc, begin, end, next};
}

Pixel Make_Pixel(bool vertical, int64_t major, int64_t minor) {
    return vertical ? Pixel{int(minor), int(major)} : Pixel{int(major), int(minor)};
}

// One side from `from` to `to`. With draw false it only notes the pixel where the side
// would end, as QPainter does for the closing side before drawing the first.
void Trace_Side(Outline& o, QPoint from, QPoint to, bool draw) {
    if (!draw) o.last = No_Pixel;
    int fx1 = from.x() * 64, fy1 = from.y() * 64, fx2 = to.x() * 64, fy2 = to.y() * 64;  // 26.6
    if (!o.inside) {
        double x1 = from.x(), y1 = from.y(), x2 = to.x(), y2 = to.y();
        if (Clip_Side(o, x1, y1, x2, y2)) return;
        fx1 = To_26_6(x1), fy1 = To_26_6(y1), fx2 = To_26_6(x2), fy2 = To_26_6(y2);
    }
    const bool vertical = std::abs(fx2 - fx1) < std::abs(fy2 - fy1);
    int m1 = vertical ? fy1 : fx1, n1 = vertical ? fx1 : fy1;  // major and minor, 26.6
    int m2 = vertical ? fy2 : fx2, n2 = vertical ? fx2 : fy2;
    if (m1 == m2) return;  // a zero-length side
    const bool swapped = m1 > m2;  // walked from its end, so the major axis increases
    if (swapped) std::swap(m1, m2), std::swap(n1, n2);
    const int direction = vertical ? (swapped ? Up : Down) : (swapped ? Leftward : Rightward);
    const int64_t inc = int64_t{n2 - n1} * One / (m2 - m1);
    int64_t n = int64_t{n1} * From_26_6;
    if (draw && (o.last_direction ^ (vertical ? 3 : 12)) == direction) {
        // A side doubling back on the previous one gets a half-pixel cap at the corner.
        if (swapped)
            m2 += 32;
        else
            m1 -= 32, n -= inc >> 1;
    }
    int m = (m1 + 32) >> 6, m_end = (m2 + 32) >> 6;
    if (m == m_end) {
        if (draw) o.last = No_Pixel;
        return;
    }
    // The minor coordinate where pixel m is sampled: its middle when rising, its start otherwise.
    n += ((int64_t{m} * 64 + (inc > 0 ? 32 : 0) - m1) * inc) >> 6;
    Pixel first = Make_Pixel(vertical, m, n >> 16);
    Pixel last = Make_Pixel(vertical, m_end - 1, (n + (m_end - m - 1) * inc) >> 16);
    if (swapped) std::swap(first, last);
    const bool axis_aligned = std::abs(inc) < Nearly_Axis_Aligned;
    if (draw && o.last != No_Pixel) {
        const int gap_x = std::abs(o.last.x - first.x), gap_y = std::abs(o.last.y - first.y);
        if (gap_x == 0 && gap_y == 0) {  // the corner pixel is the previous side's
            if (swapped) --m_end; else ++m, n += inc;
        } else if (o.last_direction != direction &&
                   ((axis_aligned && o.last_axis_aligned && gap_x != 0 && gap_y != 0) ||
                    gap_x > 1 || gap_y > 1)) {  // a gap at the corner: one pixel more
            if (swapped) ++m_end; else --m, n -= inc;
        } else if (o.last_direction == direction && gap_x <= 1 && gap_y > 1) {
            n += inc >> 1;  // QPainter shifts the whole side half a step here
            last = Make_Pixel(vertical, vertical ? last.y : last.x,
                              (swapped ? n : n + (m_end - m - 1) * inc) >> 16);
        }
    }
    o.last_direction = direction;
    o.last_axis_aligned = axis_aligned;
    if (draw) Add_Run(o, vertical, m, n, inc, std::max(1, m_end - m));
    o.last = last;
}

void Plan_Outline(const Pixel_Rows& raster, const QPoint (&c)[3], Triangle_Plan& plan) {
    const double width = raster.width, height = raster.height;
    Outline o{raster, plan, -1.0, width + 1.0, -1.0, height + 1.0};
    o.inside = std::all_of(std::begin(c), std::end(c), [&](QPoint p) {
        return p.x() >= o.x_min && p.x() <= o.x_max && p.y() >= o.y_min && p.y() <= o.y_max;
    });
    // QPainter notes where the closing side ends (from the last distinct corner) first.
    Trace_Side(o, c[2] == c[0] ? c[1] : c[2], c[0], false);
    Trace_Side(o, c[0], c[1], true);
    Trace_Side(o, c[1], c[2], true);
    Trace_Side(o, c[2], c[0], true);
}

// The rows [first, last + 1) a run's pixels lie in.
void Run_Rows(const Triangle_Plan::Run& run, int& top, int& bottom) {
    int first, last;
    if (run.vertical) {
        first = static_cast<int>(run.m + run.begin);
        last = static_cast<int>(run.m + run.end - 1);
    } else {
        first = static_cast<int>((run.n + run.begin * run.inc) >> 16);
        last = static_cast<int>((run.n + (run.end - 1) * run.inc) >> 16);
        if (first > last) std::swap(first, last);
    }
    top = std::min(top, first);
    bottom = std::max(bottom, last + 1);
}

bool Within_Limit(QPoint p) {  // compared, not std::abs'd: INT_MIN has no absolute value
    return -Coordinate_Limit <= std::min(p.x(), p.y()) && std::max(p.x(), p.y()) <= Coordinate_Limit;
}

}  // namespace

bool Plan_Triangle(const Pixel_Rows& raster, const QPoint (&corners)[3], QRgb outline, QRgb fill,
                   Triangle_Plan& plan) {
    plan.section_count = plan.run_count = 0;
    const int width = raster.width, height = raster.height;
    if (width <= 0 || height <= 0) return false;
    if (!std::all_of(std::begin(corners), std::end(corners), Within_Limit)) return false;
    QPoint a = corners[0], b = corners[1], c = corners[2];
    const auto [min_x, max_x] = std::minmax({a.x(), b.x(), c.x()});
    const auto [min_y, max_y] = std::minmax({a.y(), b.y(), c.y()});
    // A pixel of either rule lies within one pixel of the corners' box.
    if (max_x < -1 || max_y < -1 || min_x > width || min_y > height) return false;

    plan.outline = 0xFF000000u | outline;
    plan.fill = 0xFF000000u | fill;
    if (a == b && b == c) {  // a point: its one pixel, where QPainter would draw nothing
        if (a.x() >= 0 && a.y() >= 0 && a.x() < width && a.y() < height)
            plan.runs[plan.run_count++] = {a.y(), true, int64_t{a.x()} * One, 0, 0, 1, 0};
    } else {
        const int64_t twice_area = int64_t{b.x() - a.x()} * (c.y() - a.y()) -
                                   int64_t{b.y() - a.y()} * (c.x() - a.x());
        if (twice_area != 0) {  // collinear corners enclose nothing to fill
            if (b.y() < a.y()) std::swap(a, b);
            if (c.y() < b.y()) std::swap(b, c);
            if (b.y() < a.y()) std::swap(a, b);
            Plan_Fill(raster, a, b, c, plan);
        }
        Plan_Outline(raster, corners, plan);
    }
    if (plan.section_count == 0 && plan.run_count == 0) return false;
    plan.top = INT_MAX;
    plan.bottom = INT_MIN;
    for (int i = 0; i < plan.section_count; ++i) {
        plan.top = std::min(plan.top, plan.sections[i].begin);
        plan.bottom = std::max(plan.bottom, plan.sections[i].end);
    }
    for (int i = 0; i < plan.run_count; ++i) Run_Rows(plan.runs[i], plan.top, plan.bottom);
    return true;
}

void Draw_Plan_Rows(const Pixel_Rows& raster, Triangle_Plan& plan, int row_begin, int row_end) {
    for (int i = 0; i < plan.section_count; ++i) {
        const Triangle_Plan::Section& section = plan.sections[i];
        const int begin = std::max(section.begin, row_begin), end = std::min(section.end, row_end);
        if (begin >= end) continue;
        const int64_t rows_in = begin - section.begin;
        Fill_Rows(raster, {section.a_x + rows_in * section.a_step, section.a_step},
                  {section.b_x + rows_in * section.b_step, section.b_step}, begin, end, plan.fill);
    }
    const uint32_t colour = plan.outline;
    uint32_t* const bits = raster.bits;
    const qsizetype stride = raster.stride;
    for (int i = 0; i < plan.run_count; ++i) {
        Triangle_Plan::Run& run = plan.runs[i];
        const int64_t inc = run.inc;
        if (run.vertical) {  // a pixel a row: step the row pointer and the 16.16 column
            const int64_t begin = std::max<int64_t>(run.begin, row_begin - run.m);
            const int64_t end = std::min<int64_t>(run.end, row_end - run.m);
            if (begin >= end) continue;
            uint32_t* row = bits + (run.m + begin) * stride;
            int64_t n = run.n + begin * inc;
            for (int64_t k = begin; k < end; ++k, row += stride, n += inc) row[n >> 16] = colour;
            continue;
        }
        // Along rows: the pixels from `next` on, until one falls below the band;
        // those in rows left out above the band are passed over.
        uint32_t* const column = bits + run.m;
        const int64_t begin = run.begin, end = run.end;
        int64_t next = run.next;
        if (inc >= 0) {  // rows grow with k
            int64_t n = run.n + next * inc;
            for (; next < end && (n >> 16) < row_begin; ++next, n += inc) {}
            for (; next < end; ++next, n += inc) {
                const int64_t row = n >> 16;
                if (row >= row_end) break;
                column[row * stride + next] = colour;
            }
        } else {  // rows grow as k falls
            int64_t n = run.n + next * inc;
            for (; next >= begin && (n >> 16) < row_begin; --next, n -= inc) {}
            for (; next >= begin; --next, n -= inc) {
                const int64_t row = n >> 16;
                if (row >= row_end) break;
                column[row * stride + next] = colour;
            }
        }
        run.next = next;
    }
}

bool Use_Widest_Stores(bool widest) {
    Fill_Rows = widest ? Widest_Fill_Rows() : Fill_Rows_Narrow;
    return Fill_Rows != Fill_Rows_Narrow;
}

void Draw_Triangle(QImage& image, const QPoint (&corners)[3], QRgb outline, QRgb fill) {
    if (image.isNull() || image.format() != QImage::Format_RGB32) return;
    const Pixel_Rows raster = Pixel_Rows::Of(image);
    Triangle_Plan plan;
    if (Plan_Triangle(raster, corners, outline, fill, plan))
        Draw_Plan_Rows(raster, plan, plan.top, plan.bottom);
}

}  // namespace Raster
