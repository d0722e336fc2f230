// The drawn column spans of each band of rows, grown by every shape drawn.
#include "raster/dirty.h"

#include <algorithm>

namespace Raster {

// Each band of rows holds a few sorted, inclusive column spans that stand for everything drawn in
// those rows. Rectangles are clipped to the image and turned into a range of bands, and then Mark
// merges their columns into each band, while Remove cuts columns out again. Resize has to come
// first, since it sets the size that clipping relies on. When empty_ is true no band has spans,
// but false promises nothing, because Remove and Clear_Band leave it as it is.
void Dirty_Bands::Resize(int width, int height) {
    width_ = width;
    height_ = height;
    bands_.assign(static_cast<size_t>((height + Band_Rows - 1) / Band_Rows), Band{});
    empty_ = true;
}

// One pass is enough because the spans are sorted: marking 30-40 beside 0-10 and 60-70 first grows
// to 0-40, which then comes within the gap of 60 and ends as 0-70.
void Dirty_Bands::Mark(Band& band, int left, int right) {
    // Spans within the gap of [left, right] join it; the others keep their order.
    Span kept[Most_Spans + 1];
    int count = 0;
    bool placed = false;
    for (int k = 0; k < band.count; ++k) {
        const Span span = band.spans[k];
        if (span.right + Joined_Gap < left) {
            kept[count++] = span;
        } else if (span.left > right + Joined_Gap) {
            if (!placed) kept[count++] = {left, right};
            placed = true;
            kept[count++] = span;
        } else {
            left = std::min(left, span.left);
            right = std::max(right, span.right);
        }
    }
    // No span lay to the right, so the new one goes last.
    if (!placed) kept[count++] = {left, right};
    // With 0-10, 100-110, 200-210, 260-270 and 400-410, the smallest gap follows the third span,
    // so 200-270 replaces that pair and the columns between count as drawn.
    if (count > Most_Spans) {  // one too many: the two nearest become one
        int nearest = 0;
        for (int k = 1; k + 1 < count; ++k)
            if (kept[k + 1].left - kept[k].right < kept[nearest + 1].left - kept[nearest].right) nearest = k;
        kept[nearest].right = kept[nearest + 1].right;
        std::copy(kept + nearest + 2, kept + count, kept + nearest + 1);
        --count;
    }
    std::copy(kept, kept + count, band.spans);
    band.count = count;
}

void Dirty_Bands::Add(const QRect& rect) {
    const int left = std::max(rect.left(), 0), right = std::min(rect.right(), width_ - 1);
    const int top = std::max(rect.top(), 0), bottom = std::min(rect.bottom(), height_ - 1);
    // An empty rectangle, or one wholly outside the image, marks nothing and leaves empty_ alone.
    if (left > right || top > bottom) return;
    for (int band = top / Band_Rows; band <= bottom / Band_Rows; ++band)
        Mark(bands_[static_cast<size_t>(band)], left, right);
    empty_ = false;
}

// Bands are paired by index and columns are not clipped here, so other should be no wider than
// this image.
void Dirty_Bands::Add(const Dirty_Bands& other) {
    if (other.empty_) return;
    for (size_t band = 0; band < bands_.size() && band < other.bands_.size(); ++band) {
        const Band& marked = other.bands_[band];
        for (int k = 0; k < marked.count; ++k) Mark(bands_[band], marked.spans[k].left, marked.spans[k].right);
    }
    empty_ = false;
}

bool Dirty_Bands::Remove(const QRect& rect) {
    const int left = std::max(rect.left(), 0), right = std::min(rect.right(), width_ - 1);
    const int top = std::max(rect.top(), 0), bottom = std::min(rect.bottom(), height_ - 1);
    if (empty_ || left > right || top > bottom) return true;
    // Spans don't overlap, so at most one per band can be split, and only a full band lacks room
    // for the extra piece.
    const auto split = [&](const Span& span) { return span.left < left && span.right > right; };
    // All bands are checked before any is changed, so a refusal leaves the record whole.
    for (int band = top / Band_Rows; band <= bottom / Band_Rows; ++band) {
        const Band& marked = bands_[static_cast<size_t>(band)];
        if (marked.count == Most_Spans && std::any_of(marked.spans, marked.spans + marked.count, split))
            return false;
    }
    for (int band = top / Band_Rows; band <= bottom / Band_Rows; ++band) {
        Band& marked = bands_[static_cast<size_t>(band)];
        Span kept[Most_Spans];
        int count = 0;
        for (int k = 0; k < marked.count; ++k) {
            const Span span = marked.spans[k];
            // Removing 50-60 from 10-200 leaves 10-49 and 61-200, closer together than Mark would
            // keep them.
            if (span.left < left) kept[count++] = {span.left, std::min(span.right, left - 1)};
            if (span.right > right) kept[count++] = {std::max(span.left, right + 1), span.right};
        }
        std::copy(kept, kept + count, marked.spans);
        marked.count = count;
    }
    return true;
}

// Works by whole bands, so it can be true for rows that were never drawn themselves.
bool Dirty_Bands::Meets(const QRect& rect) const {
    const int left = std::max(rect.left(), 0), right = std::min(rect.right(), width_ - 1);
    const int top = std::max(rect.top(), 0), bottom = std::min(rect.bottom(), height_ - 1);
    if (empty_ || left > right || top > bottom) return false;
    for (int band = top / Band_Rows; band <= bottom / Band_Rows; ++band) {
        const Band& marked = bands_[static_cast<size_t>(band)];
        for (int k = 0; k < marked.count; ++k)
            if (marked.spans[k].left <= right && left <= marked.spans[k].right) return true;
    }
    return false;
}

void Dirty_Bands::Add_All() { Add(QRect(0, 0, width_, height_)); }

void Dirty_Bands::Clear() {
    if (empty_) return;
    for (Band& band : bands_) band.count = 0;
    empty_ = true;
}

void Dirty_Bands::Clear_Band(int band) {
    if (band < 0 || static_cast<size_t>(band) >= bands_.size()) return;
    bands_[static_cast<size_t>(band)].count = 0;
}

QRect Dirty_Bands::Span_Rect(int band, int k) const {
    const int top = band * Band_Rows;
    // The last band may be short: at height 100, band 3 covers rows 96 to 99.
    const int bottom = std::min(top + Band_Rows, height_) - 1;
    const Span& span = bands_[static_cast<size_t>(band)].spans[k];
    return QRect(QPoint(span.left, top), QPoint(span.right, bottom));
}

}  // namespace Raster
