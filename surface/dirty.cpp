// The drawn columns of each band of rows, grown by every shape drawn.
#include "surface/dirty.h"

#include <algorithm>
#include <limits>

namespace Surface {

namespace {
// Keeps, for each band of 32 rows, the leftmost and rightmost column drawn on. Adding takes minima
// and maxima, so an unmarked band holds the two int extremes: they read as left > right, and the
// first real column replaces them. The empty_ flag spares Clear and the walks over the bands a
// pass through the vectors. Until Resize gives a size, a rectangle is clipped away whole.
constexpr int Nothing_Left = std::numeric_limits<int>::max();
constexpr int Nothing_Right = std::numeric_limits<int>::min();
}  // namespace

void Dirty_Bands::Resize(int width, int height) {
    width_ = width;
    height_ = height;
    // Rounded up so that a partial last band counts: height 200 gives 231 / 32 = 7 bands, the last
    // of 8 rows.
    const auto bands = static_cast<size_t>((height + Band_Rows - 1) / Band_Rows);
    left_.assign(bands, Nothing_Left);
    right_.assign(bands, Nothing_Right);
    empty_ = true;
}

void Dirty_Bands::Add(const QRect& rect) {
    const int left = std::max(rect.left(), 0), right = std::min(rect.right(), width_ - 1);
    const int top = std::max(rect.top(), 0), bottom = std::min(rect.bottom(), height_ - 1);
    // An empty QRect has right() below left(), so it stops here like one wholly outside the image,
    // and empty_ keeps its value.
    if (left > right || top > bottom) return;
    for (int band = top / Band_Rows; band <= bottom / Band_Rows; ++band) {
        left_[static_cast<size_t>(band)] = std::min(left_[static_cast<size_t>(band)], left);
        right_[static_cast<size_t>(band)] = std::max(right_[static_cast<size_t>(band)], right);
    }
    empty_ = false;
}

void Dirty_Bands::Add(const Dirty_Bands& other) {
    if (other.empty_) return;
    for (size_t band = 0; band < left_.size() && band < other.left_.size(); ++band) {
        left_[band] = std::min(left_[band], other.left_[band]);
        right_[band] = std::max(right_[band], other.right_[band]);
    }
    empty_ = false;
}

void Dirty_Bands::Add_All() { Add(QRect(0, 0, width_, height_)); }

void Dirty_Bands::Clear() {
    if (empty_) return;
    std::fill(left_.begin(), left_.end(), Nothing_Left);
    std::fill(right_.begin(), right_.end(), Nothing_Right);
    empty_ = true;
}

// Leaves empty_ alone, so Empty() may be false with no band marked; the walks still test each
// band.
void Dirty_Bands::Clear_Band(int band) {
    if (band < 0 || static_cast<size_t>(band) >= left_.size()) return;
    left_[static_cast<size_t>(band)] = Nothing_Left;
    right_[static_cast<size_t>(band)] = Nothing_Right;
}

QRect Dirty_Bands::Band_Rect(int band) const {
    const int top = band * Band_Rows;
    // QRect corners are inclusive, hence the - 1: at height 200, band 6 covers rows 192 to 199.
    const int bottom = std::min(top + Band_Rows, height_) - 1;
    return QRect(QPoint(left_[static_cast<size_t>(band)], top),
                 QPoint(right_[static_cast<size_t>(band)], bottom));
}

}  // namespace Surface
