// A frame's clears and triangles, drawn a band of rows at a time when needed.
#include "raster/bands.h"

#include <array>
#include <climits>
#include <cwchar>
#include <numeric>
#include <utility>

namespace Raster {

void Band_Scheduler::Reset(QRgb clear_rgb) {
    clear_rgb_ = clear_rgb;
    drawn_.Resize(image_.width(), image_.height());
    changed_.Resize(image_.width(), image_.height());
    to_clear_.Resize(image_.width(), image_.height());
    waiting_.clear();
    plans_.clear();
    free_plans_.clear();
    bands_done_ = 0;
    restarts_ = 0;
    watched_ = QRect();
    kept_ = false;
    band_waiting_.assign(static_cast<size_t>((image_.height() + Dirty_Bands::Band_Rows - 1) /
                                             Dirty_Bands::Band_Rows), {});
}

void Band_Scheduler::Restart(QRgb clear_rgb) {
    waiting_.clear();
    for (std::vector<int>& waiting : band_waiting_) waiting.clear();
    free_plans_.resize(plans_.size());
    std::iota(free_plans_.begin(), free_plans_.end(), 0);
    bands_done_ = 0;
    ++restarts_;
    restarted_in_colour_ = clear_rgb == clear_rgb_;
    fresh_ = true;
    watched_ = QRect();
    kept_ = false;
    if (clear_rgb == clear_rgb_) {
        // Only what was drawn since the last restart differs from the colour:
        // that is refilled, band by band with the next triangles.
        to_clear_.Add(drawn_);
        changed_.Add(drawn_);
    } else {
        to_clear_.Clear();
        image_.fill(clear_rgb);
        changed_.Add_All();
    }
    clear_rgb_ = clear_rgb;
    drawn_.Clear();
}

void Band_Scheduler::Add_Triangle(const QPoint (&corners)[3], QRgb outline, QRgb fill) {
    // Every pixel of either rule lies within a pixel of the corners.
    const auto [min_x, max_x] = std::minmax({corners[0].x(), corners[1].x(), corners[2].x()});
    const auto [min_y, max_y] = std::minmax({corners[0].y(), corners[1].y(), corners[2].y()});
    const QRect footprint(QPoint(min_x - 1, min_y - 1), QPoint(max_x + 1, max_y + 1));
    if (outline != clear_rgb_ || fill != clear_rgb_)
        Touch(footprint.adjusted(-1, -1, 1, 1));
    else  // drawn where it meets ink, so over whatever a kept region holds
        Note_Drawing(footprint);
    const int bands = Band_Count(), done_rows = bands_done_ * Dirty_Bands::Band_Rows;
    if (footprint.bottom() < 0 || footprint.top() >= image_.height()) return;
    const int first = Band_Of(footprint.top(), bands), last = Band_Of(footprint.bottom(), bands);
    Waiting_Triangle triangle{{corners[0], corners[1], corners[2]}, footprint, outline, fill, Unplanned};
    if (first < bands_done_) {  // over bands drawn already, in order: its part there now
        const Pixel_Rows rows = Pixel_Rows::Of(image_);
        Triangle_Plan plan;
        if (!Plan_Triangle(rows, corners, outline, fill, plan)) return;
        if (Draw_Plan_Band(rows, triangle, plan, {plan.top, done_rows}, done_rows)) return;
        Keep_Plan(triangle, plan);
    }
    if (last < bands_done_) return;
    const int index = static_cast<int>(waiting_.size());
    waiting_.push_back(triangle);
    for (int band = std::max(first, bands_done_); band <= last; ++band)
        band_waiting_[static_cast<size_t>(band)].push_back(index);
    constexpr size_t most_waiting = 1 << 16;  // many frames' worth: draw rather than hoard
    if (waiting_.size() >= most_waiting) Bring_Up_To_Date(bands);
}

QRect Band_Scheduler::Region_Of(const QRect& box) const {
    const QRect inside = box & image_.rect();
    if (inside.isEmpty()) return QRect();
    const int rows = Dirty_Bands::Band_Rows;
    const int top = Band_Of(inside.top()) * rows;
    const int bottom = std::min((Band_Of(inside.bottom()) + 1) * rows, image_.height()) - 1;
    return QRect(QPoint(inside.left(), top), QPoint(inside.right(), bottom));
}

void Band_Scheduler::Watch(const QRect& box) {
    watched_ = Region_Of(box);
    watched_from_restart_ = fresh_;
    watched_touched_ = false;
    kept_ = false;
}

bool Band_Scheduler::Leave_Standing(const QRect& box) {
    if (watched_.isEmpty() || watched_ != Region_Of(box) || !watched_from_restart_ || watched_touched_ ||
        restarts_ != 1 || !restarted_in_colour_ || Band_Of(watched_.top()) < bands_done_)
        return false;
    if (!to_clear_.Remove(watched_)) return false;
    changed_.Remove(watched_);  // where it cannot, the region is only shown again
    drawn_.Add(watched_);       // not the clear colour: the next restart refills it
    kept_ = true;
    // As under anything drawn by other means: what comes later goes over it whole,
    // not only where this frame's triangles put ink.
    Draw_Through(Band_Of(watched_.bottom()));
    return true;
}

bool Band_Scheduler::Draw_Plan_Band(const Pixel_Rows& rows, Waiting_Triangle& triangle, Triangle_Plan& plan,
                                    Row_Span drawn, int band_bottom) {
    Draw_Plan_Rows(rows, plan, drawn.begin, drawn.end);
    if (plan.bottom > band_bottom) return false;
    triangle.plan = Finished;
    return true;
}

void Band_Scheduler::Keep_Plan(Waiting_Triangle& triangle, const Triangle_Plan& plan) {
    if (free_plans_.empty()) {
        triangle.plan = static_cast<int>(plans_.size());
        plans_.push_back(plan);
        return;
    }
    triangle.plan = free_plans_.back();
    free_plans_.pop_back();
    plans_[static_cast<size_t>(triangle.plan)] = plan;
}

namespace {

// glibc's wmemset has the widest store loop at hand; wchar_t is a 32-bit word here.
void Fill_Words(uint32_t* words, int count, uint32_t value) {
    static_assert(sizeof(wchar_t) == sizeof(uint32_t));
    std::wmemset(reinterpret_cast<wchar_t*>(words), static_cast<wchar_t>(value), static_cast<size_t>(count));
}

// Where the band being drawn may hold other than the clear colour, a column
// range per row. Outside it a triangle all in the clear colour would only write
// the clear colour over the clear colour, so only its rows that meet it are drawn.
class Band_Ink {
public:
    explicit Band_Ink(int top) : top_(top) {
        left_.fill(INT_MAX);
        right_.fill(INT_MIN);
    }

    void Add(const QRect& f) {
        left_most_ = std::min(left_most_, f.left());
        right_most_ = std::max(right_most_, f.right());
        const auto [first, last] = Rows_Of(f);
        for (int r = first; r <= last; ++r) {
            left_[static_cast<size_t>(r)] = std::min(left_[static_cast<size_t>(r)], f.left());
            right_[static_cast<size_t>(r)] = std::max(right_[static_cast<size_t>(r)], f.right());
        }
    }

    // The band's rows from the first to the last where f meets ink; empty if none.
    Row_Span Rows_Met(const QRect& f) const {
        if (f.right() < left_most_ || right_most_ < f.left()) return {top_, top_};  // beside all of it
        const auto [first, last] = Rows_Of(f);
        const auto meets = [&](int r) {
            return f.left() <= right_[static_cast<size_t>(r)] && left_[static_cast<size_t>(r)] <= f.right();
        };
        int begin = first, end = last + 1;
        while (begin < end && !meets(begin)) ++begin;
        while (end > begin && !meets(end - 1)) --end;
        return {top_ + begin, top_ + end};
    }

private:
    static constexpr int Rows = Dirty_Bands::Band_Rows;

    // The band's rows f covers, first and last, counted from the band's top.
    std::pair<int, int> Rows_Of(const QRect& f) const {
        return {std::max(f.top() - top_, 0), std::min(f.bottom() - top_, Rows - 1)};
    }

    int top_;
    std::array<int, Rows> left_, right_;
    int left_most_ = INT_MAX, right_most_ = INT_MIN;
};

}  // namespace

void Band_Scheduler::Bring_Up_To_Date(int band_end) {
    band_end = std::min(band_end, Band_Count());
    if (band_end <= bands_done_) return;
    const Pixel_Rows rows = Pixel_Rows::Of(image_);
    const QRgb clear = clear_rgb_;
    Triangle_Plan scratch;
    for (int band = bands_done_; band < band_end; ++band) {
        const int top = band * Dirty_Bands::Band_Rows;
        const int bottom = std::min(top + Dirty_Bands::Band_Rows, rows.height);
        to_clear_.For_Band(band, [&](int left, int right) {
            for (int y = top; y < bottom; ++y) Fill_Words(rows.Row(y) + left, right + 1 - left, clear);
        });
        to_clear_.Clear_Band(band);
        // A band is drawn here once after each clear: now it is all clear colour.
        Band_Ink ink(top);
        std::vector<int>& waiting = band_waiting_[static_cast<size_t>(band)];
        for (const int index : waiting) {
            Waiting_Triangle& triangle = waiting_[static_cast<size_t>(index)];
            if (triangle.plan == Finished) continue;
            const QRect& footprint = triangle.footprint;
            Row_Span drawn{top, bottom};
            if (triangle.outline != clear || triangle.fill != clear) {
                ink.Add(footprint);
            } else {  // only its rows that meet ink are drawn
                drawn = ink.Rows_Met(footprint);
                if (drawn.begin >= drawn.end) {
                    if (footprint.bottom() < bottom) {  // and it has no rows below
                        if (triangle.plan >= 0) free_plans_.push_back(triangle.plan);
                        triangle.plan = Finished;
                    }
                    continue;
                }
            }
            if (triangle.plan == Unplanned) {  // its first band: planned here, kept if it reaches below
                if (!Plan_Triangle(rows, triangle.corners, triangle.outline, triangle.fill, scratch)) {
                    triangle.plan = Finished;
                    continue;
                }
                if (Draw_Plan_Band(rows, triangle, scratch, drawn, bottom)) continue;
                Keep_Plan(triangle, scratch);
                continue;
            }
            const int slot = triangle.plan;
            if (Draw_Plan_Band(rows, triangle, plans_[static_cast<size_t>(slot)], drawn, bottom))
                free_plans_.push_back(slot);
        }
        waiting.clear();
    }
    bands_done_ = band_end;
    if (bands_done_ == Band_Count()) {  // the whole image is drawn: nothing is owed
        waiting_.clear();
        to_clear_.Clear();
    }
}

}  // namespace Raster
