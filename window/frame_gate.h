// Whether the window may draw a frame now: the --fps cap, the presenter's room
// for one, and the compositor's frame callback.
#pragma once

#include <functional>

namespace Onscreen {

class Frame_Gate {
public:
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<double()>;
    // A compositor sends no frame callback for a window it does not show; past this
    // the clock draws again, in case it never sends one.
    static constexpr double Longest_Callback_Wait_Ms = 1000;

    explicit Frame_Gate(Clock now_ms = Steady_Ms);

    // At most per_second frames (1 to 100) from now on.
    void Cap_Frames(int per_second);

    // Whether a frame may be drawn now; presenter_ready: the presenter has room for
    // one (no frame still on its way by X Present, a free Wayland buffer). Asked
    // while the compositor's callback has not come, it notes that a tick wanted a frame.
    bool Takes_Frame(bool presenter_ready);
    // A frame was drawn: the cap moves on, and no tick waits for the callback any more.
    void Frame_Drawn();

    // The compositor was asked for a frame callback; none is taken until it comes
    // or the wait is given up.
    void Await_Callback();
    // The callback came; true where a tick wanted a frame meanwhile, to be drawn now.
    bool Callback_Came();
    bool Awaiting_Callback() const;

    // When the next frame may be drawn, on the gate's clock: while the callback has
    // not come, or the presenter has no room, the moment the wait is given up (their
    // word comes sooner); else once the cap allows, and least_gap_ms after the last
    // frame (the screen's refresh, where nothing else paces the frames).
    double Next_Frame_Ms(bool presenter_ready, double least_gap_ms) const;

    static double Steady_Ms();

private:
    bool Frame_Due() const;

    Clock now_ms_;
    double frame_gap_ms_ = 0;   // the least time from one frame to the next; 0: no cap
    double next_frame_ms_ = 0;  // from cap_start_ms_, when the cap lets the next frame come
    double cap_start_ms_ = 0;
    bool awaiting_ = false;     // the callback for the last frame has not come
    double give_up_ms_ = 0;     // when the wait for it ends anyway
    bool missed_ = false;       // a tick found the gate shut for the compositor
    double drawn_ms_ = -1e300;  // when the last frame was drawn
};

}  // namespace Onscreen
