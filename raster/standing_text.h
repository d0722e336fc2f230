// Text printed again just as in the frame before, over nothing else, is left in
// the image instead of being cleared, drawn and shown anew. The help text stands
// still frame after frame while the sign moves: drawing it again cost a tenth of
// the window's time, and sending it a fifth of the pixels the display server
// copied. Lines wait until the run of them that repeats is known; then the canvas
// either keeps the run's region, when nothing else met it in either frame, or
// draws the lines as it would have at once. Text printed again at the same line
// is drawn from the glyphs it was shaped into the first time.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Raster {

// A printed line: what decides its pixels, with the canvas's font and scale
// (the keeper is reset when they change), and the box they lie in.
struct Text_Line {
    std::string text;
    QPoint at;  // logical pixels, top-left
    QRgb colour;
    int32_t background;
    QRect box;       // image pixels
    int layout = -1;  // its glyph runs (Standing_Text::Glyph_Runs), if any; not part of its look
};

bool Same_Look(const Text_Line& a, const Text_Line& b);

class Standing_Text {
public:
    // Forgets the frame before and every layout (a new image, font or scale).
    void Reset();
    // For the frame's next line of text with a transparent background: when the
    // same text was printed at that line before, with this font, the index of its
    // glyph runs, shaped once and drawn from then on (the pixels drawText gives, at a
    // fraction of the cost); -1 the first time, past the first 64 such lines, and
    // for text a layout would break.
    int Layout(std::string_view text, const QFont& font);
    // The glyph runs of a layout, placed with their baseline at y = 0.
    const QList<QGlyphRun>& Glyph_Runs(int layout) const { return layouts_[static_cast<size_t>(layout)].glyphs; }
    // Takes the frame's next line: true when it joins the waiting run (and is not
    // drawn now), false when it is to be drawn now, after the run is settled.
    // A run is a frame's first stretch of lines that repeat the frame before's at
    // the same lines of the frame.
    bool Defer(Text_Line line);
    bool Has_Waiting() const { return !settled_ && waiting_end_ > waiting_begin_; }
    std::span<const Text_Line> Waiting() const;
    // The box round the waiting lines (image pixels).
    QRect Waiting_Box() const;
    // Whether the waiting run is the frame before's, which nothing else met.
    bool Waiting_Repeats() const;
    // The waiting run is kept or drawn; clean_before: nothing else met its
    // region earlier in the frame.
    void Settle(bool clean_before);
    // The box round the frame before's run when nothing else met its region, so
    // that this frame may keep it; empty otherwise.
    QRect Candidate() const { return last_clean_ ? last_box_ : QRect(); }
    // The frame is shown; untouched_after: nothing met the settled run's region
    // after it. This frame's lines become the frame before's, and the next line
    // of text is the frame's first again.
    void Finish_Frame(bool untouched_after);

private:
    struct Laid_Out {
        std::string text;
        QList<QGlyphRun> glyphs;
        bool laid_out = false;
    };
    std::vector<Laid_Out> layouts_;  // by the line of text in the frame
    size_t next_layout_ = 0;
    std::vector<Text_Line> lines_, last_lines_;
    int waiting_begin_ = 0, waiting_end_ = 0;
    bool settled_ = false;  // this frame's run is behind it
    bool clean_before_ = false;
    int last_begin_ = 0, last_end_ = 0;  // the frame before's run
    QRect last_box_;
    bool last_clean_ = false;
};

}  // namespace Raster
