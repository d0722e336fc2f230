// Text printed again just as in the frame before, over nothing else, is left in
// the image instead of being cleared, drawn and shown anew. The help text stands
// still frame after frame while the sign moves: drawing it again cost a tenth of
// the window's time, and sending it a fifth of the pixels the display server
// copied. Lines wait until the run of them that repeats is known; then the canvas
// either keeps the run's region, when nothing else met it in either frame, or
// draws the lines as it would have at once.
#pragma once

#include <QPoint>
#include <QRect>
#include <QRgb>
#include <cstdint>
#include <span>
#include <string>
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
    int layout = -1;  // the canvas's laid-out text for it, if any; not part of its look
};

bool Same_Look(const Text_Line& a, const Text_Line& b);

class Standing_Text {
public:
    // Forgets the frame before (a new image, font or scale).
    void Reset();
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
    // after it. This frame's lines become the frame before's.
    void Finish_Frame(bool untouched_after);

private:
    std::vector<Text_Line> lines_, last_lines_;
    int waiting_begin_ = 0, waiting_end_ = 0;
    bool settled_ = false;  // this frame's run is behind it
    bool clean_before_ = false;
    int last_begin_ = 0, last_end_ = 0;  // the frame before's run
    QRect last_box_;
    bool last_clean_ = false;
};

}  // namespace Raster
