// The frame gate: the --fps cap on a clock of the test's, the presenter's room,
// the compositor's frame callback with its give-up, and the note of a frame wanted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/frame_gate.h"

namespace {

// A gate on a clock the test sets.
struct Gate_On_Test_Clock {
    double now_ms = 0;
    Onscreen::Frame_Gate gate{[this] { return now_ms; }};

    // Ticks every 10 ms from now for duration_ms, each drawing a frame where the
    // gate takes one; the frames drawn.
    int Frames_In(double duration_ms) {
        int frames = 0;
        for (const double start = now_ms; now_ms < start + duration_ms; now_ms += 10)
            if (gate.Takes_Frame(true)) {
                gate.Frame_Drawn();
                ++frames;
            }
        return frames;
    }
};

// The cap's times go on from where the last frame was due, so ticks every 10 ms
// give exactly the frames asked for, not the fewer a cap timed from each frame
// drawn would (25 for 30).
TEST(FrameGate, CapGivesExactlyTheFramesAskedForOnTicksEvery10Ms) {
    const struct {
        int per_second;
        int frames_in_10_s;
    } cases[] = {{1, 10}, {30, 300}, {100, 1000}, {0, 10}, {250, 1000}};  // out of range: 1 and 100
    for (const auto& c : cases) {
        Gate_On_Test_Clock clock;
        clock.now_ms = 12345;  // the gate's clock need not start at 0
        clock.gate.Cap_Frames(c.per_second);
        EXPECT_EQ(c.frames_in_10_s, clock.Frames_In(10000)) << c.per_second << " a second";
    }
    Gate_On_Test_Clock uncapped;
    EXPECT_EQ(1000, uncapped.Frames_In(10000));
}

// A clock long unseen starts the cap afresh from its next frame, rather than
// drawing at every tick until it has caught up with the frames it was owed.
TEST(FrameGate, CapStartsAfreshAfterALongGap) {
    Gate_On_Test_Clock clock;
    clock.gate.Cap_Frames(30);
    EXPECT_EQ(30, clock.Frames_In(1000));
    clock.now_ms += 500;  // no tick asked meanwhile
    EXPECT_EQ(3, clock.Frames_In(100));  // at +0, +40 and +70 ms: a frame each 33.3 ms from the first
}

// What the gate says, step by step, of the presenter's room and the compositor's
// frame callback; and whether a tick noted a frame wanted (Callback_Came says so).
TEST(FrameGate, PresenterAndCompositorShutTheGateAndOnlyTheCompositorNotesAMiss) {
    enum class Op { Ask, Ask_Busy, Draw, Await, Came, Cap_1 };
    struct Step {
        double at_ms;
        Op op;
        bool expected;  // Ask, Ask_Busy: taken; Came: a frame was wanted meanwhile
    };
    const struct {
        std::string name;
        std::vector<Step> steps;
    } cases[] = {
        {"a frame on its way by X Present, or no free Wayland buffer",
         {{0, Op::Ask_Busy, false}, {10, Op::Ask_Busy, false}, {10, Op::Came, false}, {20, Op::Ask, true}}},
        {"a callback pending, then coming",
         {{0, Op::Await, false}, {10, Op::Ask, false}, {20, Op::Ask, false}, {25, Op::Came, true},
          {25, Op::Ask, true}, {26, Op::Came, false}}},
        {"a callback that comes with no tick between",
         {{0, Op::Await, false}, {5, Op::Came, false}, {10, Op::Ask, true}}},
        {"the presenter busy while the callback is pending",
         {{0, Op::Await, false}, {10, Op::Ask_Busy, false}, {15, Op::Came, true}, {20, Op::Ask_Busy, false}}},
        {"the give-up",
         {{0, Op::Await, false}, {999, Op::Ask, false}, {1000, Op::Ask, true}, {1010, Op::Came, true}}},
        {"no note once given up",
         {{0, Op::Await, false}, {1000, Op::Ask, true}, {1500, Op::Came, false}}},
        {"a frame drawn clears the note",
         {{0, Op::Await, false}, {10, Op::Ask, false}, {1000, Op::Ask, true}, {1000, Op::Draw, false},
          {1010, Op::Came, false}}},
        {"the cap shut notes nothing",
         {{0, Op::Cap_1, false}, {0, Op::Ask, true}, {0, Op::Draw, false}, {10, Op::Ask, false},
          {20, Op::Came, false}, {1000, Op::Ask, true}}},
        {"the cap and the compositor both shut",
         {{0, Op::Cap_1, false}, {0, Op::Draw, false}, {0, Op::Await, false}, {10, Op::Ask, false},
          {20, Op::Came, true}, {30, Op::Ask, false}}},
    };
    for (const auto& c : cases) {
        Gate_On_Test_Clock clock;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            clock.now_ms = step.at_ms;
            switch (step.op) {
                case Op::Ask: EXPECT_EQ(step.expected, clock.gate.Takes_Frame(true)) << c.name << ", step " << i; break;
                case Op::Ask_Busy:
                    EXPECT_EQ(step.expected, clock.gate.Takes_Frame(false)) << c.name << ", step " << i;
                    break;
                case Op::Draw: clock.gate.Frame_Drawn(); break;
                case Op::Await: clock.gate.Await_Callback(); break;
                case Op::Came: EXPECT_EQ(step.expected, clock.gate.Callback_Came()) << c.name << ", step " << i; break;
                case Op::Cap_1: clock.gate.Cap_Frames(1); break;
            }
        }
    }
}

// When the next frame may come, as the clock's wake is set: now when nothing holds
// it back; the cap's time; a refresh after the last frame where nothing else paces
// them; the give-up while the compositor's callback or the presenter's room is
// awaited (their word wakes the clock sooner).
TEST(FrameGate, NextFrameComesWhenTheCapTheRefreshOrTheGiveUpAllows) {
    const struct {
        const char* name;
        int cap;              // frames a second, 0: none
        double refresh_gap;   // the least gap the caller asks for, 0: paced elsewhere
        bool ready;           // the presenter has room
        bool await;           // a callback awaited since the frame
        double asked_at;      // after the frame drawn at 1000
        double expected;
    } cases[] = {
        {"nothing holds it back", 0, 0, true, false, 5, 1005},
        {"a refresh after the last frame", 0, 1000.0 / 60, true, false, 5, 1000 + 1000.0 / 60},
        {"the refresh long past", 0, 1000.0 / 60, true, false, 40, 1040},
        {"the cap", 10, 0, true, false, 5, 1100},
        {"the cap, slower than the refresh", 10, 1000.0 / 60, true, false, 5, 1100},
        {"the presenter's room awaited", 0, 0, false, false, 5, 1005 + Onscreen::Frame_Gate::Longest_Callback_Wait_Ms},
        {"the callback awaited", 0, 0, true, true, 5, 1000 + Onscreen::Frame_Gate::Longest_Callback_Wait_Ms},
    };
    for (const auto& c : cases) {
        Gate_On_Test_Clock clock;
        if (c.cap > 0) clock.gate.Cap_Frames(c.cap);
        clock.now_ms = 1000;
        ASSERT_TRUE(clock.gate.Takes_Frame(true)) << c.name;
        clock.gate.Frame_Drawn();
        if (c.await) clock.gate.Await_Callback();
        clock.now_ms = 1000 + c.asked_at;
        EXPECT_DOUBLE_EQ(c.expected, clock.gate.Next_Frame_Ms(c.ready, c.refresh_gap)) << c.name;
    }
}

}  // namespace
