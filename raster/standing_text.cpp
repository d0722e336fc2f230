// The run of a frame's lines that repeats the frame before's.
#include "raster/standing_text.h"

#include <QTextLayout>
#include <algorithm>
#include <utility>

#include "raster/windows_1252.h"

namespace Raster {

bool Same_Look(const Text_Line& a, const Text_Line& b) {
    return a.text == b.text && a.at == b.at && a.colour == b.colour && a.background == b.background &&
           a.box == b.box;
}

void Standing_Text::Reset() {
    layouts_.clear();  // layouts belong to the font and scale they were made at
    next_layout_ = 0;
    lines_.clear();
    last_lines_.clear();
    waiting_begin_ = waiting_end_ = 0;
    settled_ = false;
    last_begin_ = last_end_ = 0;
    last_box_ = QRect();
    last_clean_ = false;
}

int Standing_Text::Layout(std::string_view text, const QFont& font) {
    constexpr size_t most_lines = 64;  // a frame's lines; more are drawn without a layout
    if (next_layout_ >= most_lines) return -1;
    if (next_layout_ >= layouts_.size()) layouts_.resize(next_layout_ + 1);
    const auto index = static_cast<int>(next_layout_++);
    Laid_Out& entry = layouts_[static_cast<size_t>(index)];
    if (entry.text != text) {
        entry.text.assign(text);
        entry.laid_out = false;
        return -1;
    }
    if (!entry.laid_out) {
        const QString line = From_Windows_1252(text);
        // drawText shapes a control character where a layout would break the line.
        if (!std::all_of(line.begin(), line.end(), [](QChar c) { return c.isPrint(); })) return -1;
        // Glyphs drawn from their baseline land on the device pixels drawText's do,
        // at every scale; QStaticText, placed by its top, may land a row lower.
        QTextLayout layout(line, font);
        layout.beginLayout();
        const QTextLine only = layout.createLine();
        layout.endLayout();
        entry.glyphs = layout.glyphRuns();
        for (QGlyphRun& run : entry.glyphs) {
            QList<QPointF> positions = run.positions();
            for (QPointF& at : positions) at.ry() -= only.ascent();
            run.setPositions(positions);
        }
        entry.laid_out = true;
    }
    return index;
}

bool Standing_Text::Defer(Text_Line line) {
    const auto number = static_cast<int>(lines_.size());
    lines_.push_back(std::move(line));
    if (settled_) return false;
    const bool repeats = number < static_cast<int>(last_lines_.size()) &&
                         Same_Look(lines_.back(), last_lines_[static_cast<size_t>(number)]);
    if (!repeats) return false;  // the run, if one waits, ends before this line
    if (waiting_end_ == waiting_begin_) waiting_begin_ = number;
    waiting_end_ = number + 1;
    return true;
}

std::span<const Text_Line> Standing_Text::Waiting() const {
    return std::span(lines_).subspan(static_cast<size_t>(waiting_begin_),
                                     static_cast<size_t>(waiting_end_ - waiting_begin_));
}

QRect Standing_Text::Waiting_Box() const {
    QRect box;
    for (const Text_Line& line : Waiting()) box |= line.box;
    return box;
}

bool Standing_Text::Waiting_Repeats() const {
    return last_clean_ && waiting_begin_ == last_begin_ && waiting_end_ == last_end_;
}

void Standing_Text::Settle(bool clean_before) {
    settled_ = true;
    clean_before_ = clean_before;
}

void Standing_Text::Finish_Frame(bool untouched_after) {
    if (settled_) {
        last_begin_ = waiting_begin_;
        last_end_ = waiting_end_;
        last_box_ = Waiting_Box();
        last_clean_ = clean_before_ && untouched_after;
    } else {
        last_begin_ = last_end_ = 0;
        last_box_ = QRect();
        last_clean_ = false;
    }
    last_lines_.swap(lines_);
    lines_.clear();
    next_layout_ = 0;
    waiting_begin_ = waiting_end_ = 0;
    settled_ = false;
}

}  // namespace Raster
