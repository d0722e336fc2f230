// Where an image has been drawn on, kept per band of rows: tight enough for a
// slanted sign, cheap enough to update for every triangle.
#pragma once

#include <QRect>
#include <vector>

namespace Surface {

class Dirty_Bands {
public:
    static constexpr int Band_Rows = 32;  // 245 KB of a 1920-wide frame: a band stays in the cache

    // An empty record for an image of width x height pixels.
    void Resize(int width, int height);
    // Marks rect (clipped to the image).
    void Add(const QRect& rect);
    void Add(const Dirty_Bands& other);
    void Add_All();
    void Clear();
    bool Empty() const { return empty_; }

    // Calls visit(QRect) for each band's marked part, top to bottom.
    template <typename Visit>
    void For_Each(Visit visit) const {
        if (empty_) return;
        for (size_t band = 0; band < left_.size(); ++band)
            if (left_[band] <= right_[band]) visit(Band_Rect(static_cast<int>(band)));
    }

    // Calls visit(left, right) with band's marked columns, if any.
    template <typename Visit>
    void For_Band(int band, Visit visit) const {
        if (empty_ || band < 0 || static_cast<size_t>(band) >= left_.size()) return;
        if (left_[band] <= right_[band]) visit(left_[band], right_[band]);
    }
    // Unmarks one band.
    void Clear_Band(int band);

private:
    QRect Band_Rect(int band) const;

    int width_ = 0, height_ = 0;
    std::vector<int> left_, right_;  // per band; right < left: nothing marked
    bool empty_ = true;
};

}  // namespace Surface
