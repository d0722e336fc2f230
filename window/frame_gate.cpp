// Whether the window may draw a frame now, on a clock that can be injected.
#include "window/frame_gate.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace Onscreen {

Frame_Gate::Frame_Gate(Clock now_ms) : now_ms_(std::move(now_ms)) {}

double Frame_Gate::Steady_Ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Frame_Gate::Cap_Frames(int per_second) {
    frame_gap_ms_ = 1000.0 / std::clamp(per_second, 1, 100);
    next_frame_ms_ = 0;
    cap_start_ms_ = now_ms_();
}

bool Frame_Gate::Frame_Due() const { return frame_gap_ms_ == 0 || now_ms_() - cap_start_ms_ >= next_frame_ms_; }

bool Frame_Gate::Awaiting_Callback() const { return awaiting_ && now_ms_() < give_up_ms_; }

bool Frame_Gate::Takes_Frame(bool presenter_ready) {
    if (Awaiting_Callback()) {
        missed_ = true;
        return false;
    }
    return presenter_ready && Frame_Due();
}

// The cap's times go on from where the last one was due, so ticks every 10 ms
// still give 30 frames a second for 30; a clock long unseen starts afresh.
void Frame_Gate::Frame_Drawn() {
    missed_ = false;
    drawn_ms_ = now_ms_();
    if (frame_gap_ms_ == 0) return;
    const double now = now_ms_() - cap_start_ms_;
    next_frame_ms_ = now - next_frame_ms_ > frame_gap_ms_ ? now + frame_gap_ms_ : next_frame_ms_ + frame_gap_ms_;
}

double Frame_Gate::Next_Frame_Ms(bool presenter_ready, double least_gap_ms) const {
    const double now = now_ms_();
    if (Awaiting_Callback()) return give_up_ms_;
    if (!presenter_ready) return now + Longest_Callback_Wait_Ms;
    const double capped = frame_gap_ms_ == 0 ? now : cap_start_ms_ + next_frame_ms_;
    return std::max({now, capped, drawn_ms_ + least_gap_ms});
}

void Frame_Gate::Await_Callback() {
    awaiting_ = true;
    give_up_ms_ = now_ms_() + Longest_Callback_Wait_Ms;
}

bool Frame_Gate::Callback_Came() {
    awaiting_ = false;
    return std::exchange(missed_, false);
}

}  // namespace Onscreen
