// Where an image has been drawn on, kept per band of rows as a few column spans:
// tight enough for a slanted sign beside the help text, cheap enough to update
// for every triangle.
#pragma once

#include <QRect>
#include <vector>

namespace Raster {

class Dirty_Bands {
public:
    static constexpr int Band_Rows = 32;  // 245 KB of a 1920-wide frame: a band stays in the cache
    // Spans a band keeps apart: the status line or help text, the sign, and room for
    // the sign's letters to stand apart; a fifth joins the pair nearest each other.
    static constexpr int Most_Spans = 4;
    // Spans closer than this many columns are kept as one: a gap so narrow saves
    // less than one more rectangle costs to clear, copy and send.
    static constexpr int Joined_Gap = 32;

    // An empty record for an image of width x height pixels.
    void Resize(int width, int height);
    // Marks rect (clipped to the image).
    void Add(const QRect& rect);
    void Add(const Dirty_Bands& other);
    void Add_All();
    // Unmarks rect's columns in every band its rows reach; false, with nothing
    // changed, where that would split a band into more spans than it keeps.
    bool Remove(const QRect& rect);
    // Whether a marked span meets rect.
    bool Meets(const QRect& rect) const;
    void Clear();
    bool Empty() const { return empty_; }

    // Calls visit(QRect) for each marked span of each band, top to bottom and
    // left to right; spans never overlap.
    template <typename Visit>
    void For_Each(Visit visit) const {
        if (empty_) return;
        for (size_t band = 0; band < bands_.size(); ++band)
            for (int k = 0; k < bands_[band].count; ++k) visit(Span_Rect(static_cast<int>(band), k));
    }

    // Calls visit(left, right) with each of band's marked column spans, left to right.
    template <typename Visit>
    void For_Band(int band, Visit visit) const {
        if (empty_ || band < 0 || static_cast<size_t>(band) >= bands_.size()) return;
        const Band& marked = bands_[static_cast<size_t>(band)];
        for (int k = 0; k < marked.count; ++k) visit(marked.spans[k].left, marked.spans[k].right);
    }
    // Unmarks one band.
    void Clear_Band(int band);

private:
    struct Span {
        int left, right;  // columns, inclusive
    };
    // Sorted and apart; Mark leaves each more than Joined_Gap columns from the next.
    struct Band {
        Span spans[Most_Spans];
        int count = 0;
    };

    void Mark(Band& band, int left, int right);
    QRect Span_Rect(int band, int k) const;

    int width_ = 0, height_ = 0;
    std::vector<Band> bands_;
    bool empty_ = true;
};

}  // namespace Raster
