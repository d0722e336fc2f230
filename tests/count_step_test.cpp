// The count as the frame step keeps it: the banner's text, the sign's colour at
// zero, the zero met once, the keys p and r, and frames drawn anew as it breathes.
#include <gtest/gtest.h>
#include <string>

#include "dottext/dottext.h"
#include "frame/count_step.h"
#include "frame/frame_step.h"
#include "mesh/mesh.h"
#include "raster/canvas.h"
#include "render/render.h"
#include "surface/registry.h"
#include "tests/test_surface.h"

namespace {

constexpr int64_t S = 1000;

class CountStepTest : public testing::Test {
protected:
    void SetUp() override {
        Reset_Frame_Step();
        Start_Dot_Text();
        Start_Ticks();
        Read_Clock = [] { return Clock_Time{12, 34, 56}; };
        Read_Count_Clocks = [this] { return clocks; };
        Key_Echo.clear();
    }
    void TearDown() override {
        Reset_Frame_Step();
        Surface::Unregister(&canvas);
    }
    // The clocks at ms after the count's start (boot and real alike).
    void At(int64_t ms) { clocks = {start + ms, start + ms}; }

    static constexpr int64_t start = 1'000'000;
    Count_Clocks clocks{start, start};
    Raster::Canvas canvas{320, 200};
};

TEST_F(CountStepTest, WithoutACountTheTimeAndColourStay) {
    Clock_Format = "%H:%M";
    Sign_Colour = 0x123456;
    Count_Step();
    EXPECT_EQ("%H:%M", Clock_Format);
    EXPECT_EQ(0x123456, Sign_Colour);
    EXPECT_EQ(0, Apply_Key("p"));
    EXPECT_EQ(" 112p", Key_Echo);  // p and r are keys like any other
    EXPECT_EQ(0, Apply_Key("r"));
    EXPECT_EQ(" 114r", Key_Echo);
}

TEST_F(CountStepTest, TheBannerShowsTheCountAndTheSignTurnsAmberAndBreathesAtZero) {
    Plain_Sign_Colour = 0x0000FF;
    Start_Count_Step(Count_Kind::Countdown, 3 * S, 0);
    const struct {
        int64_t at;
        const char* text;
        int32_t colour;
    } steps[] = {
        {0, "00:03", 0x0000FF},          {999, "00:03", 0x0000FF},        {1000, "00:02", 0x0000FF},
        {2999, "00:01", 0x0000FF},       {3000, "00:00", Amber_Sign},     {3999, "00:00", 0x0080B9},
        {4000, "+00:01", 0x0080B9},      // halfway down the breath: 0.725 of amber
        {5000, "+00:02", 0x004F73},      // its lowest, 0.45, two seconds in
        {62'999, "+00:59", Amber_Sign}, {63'000, "+01:00", Amber_Sign},  // breathed in again, then steady
        {3 * S + 3600 * S, "+1:00:00", Amber_Sign},
    };
    for (const auto& step : steps) {
        At(step.at);
        Count_Step();
        EXPECT_EQ(step.text, Clock_Format) << step.at;
        EXPECT_EQ(step.colour, Sign_Colour) << std::hex << Sign_Colour << " at " << std::dec << step.at;
    }
    // The banner lays the count out as --format lays out the same text.
    const Glyph_Codes counted = Compose_Banner();
    Clock_Format = "+1:00:00";
    EXPECT_EQ(Compose_Banner(), counted);
}

TEST_F(CountStepTest, ZeroIsMetOnceEachTimeTheCountGetsThere) {
    int zeros = 0;
    On_Count_Zero = [&] { ++zeros; };
    Start_Count_Step(Count_Kind::Countdown, 2 * S, 0);
    for (const int64_t at : {0, 1000, 1999, 2000, 2010, 5000, 90'000}) {
        At(at);
        Count_Step();
    }
    EXPECT_EQ(1, zeros);
    Apply_Key("r");
    for (const int64_t at : {90'010, 91'000, 92'000, 92'010}) {
        At(at);
        Count_Step();
    }
    EXPECT_EQ(2, zeros);

    // A deadline already past when the clock starts is shown past, not announced.
    Start_Count_Step(Count_Kind::Until, 0, clocks.Real_Ms - 10 * S);
    Count_Step();
    EXPECT_EQ("+00:10", Clock_Format);
    EXPECT_EQ(2, zeros);
    // Nor is a stopwatch ever.
    Start_Count_Step(Count_Kind::Stopwatch, 0, 0);
    At(10'000'000);
    Count_Step();
    EXPECT_EQ(2, zeros);
}

TEST_F(CountStepTest, PHoldsTheCountWhileTheMotionGoesOnAndRStartsItAfresh) {
    Start_Count_Step(Count_Kind::Stopwatch, 0, 0);
    At(5 * S);
    EXPECT_EQ(0, Apply_Key("p"));
    EXPECT_EQ("", Key_Echo);
    EXPECT_EQ(0, Paused);  // the motion keeps Space
    At(50 * S);
    Count_Step();
    EXPECT_EQ("00:05", Clock_Format);
    EXPECT_EQ("paused", Shown_Count_State());
    Apply_Key("p");
    At(52 * S);
    Count_Step();
    EXPECT_EQ("00:07", Clock_Format);
    Apply_Key("r");
    Count_Step();
    EXPECT_EQ("00:00", Clock_Format);
    EXPECT_EQ("running", Shown_Count_State());
    EXPECT_EQ("", Key_Echo);
}

// A surface that keeps its frame: the same view and dot raster draw nothing new,
// but a sign whose colour breathes is built and drawn anew.
class Kept_Canvas : public Raster::Canvas {
public:
    using Canvas::Canvas;
    bool Keeps_Frame() const override { return true; }
};

TEST_F(CountStepTest, ABreathingSignIsDrawnAnewThoughNothingElseMoves) {
    Kept_Canvas kept(320, 200);
    Surface::Register(Test_Dialog, Surface_Control_Id, &kept);
    Paused = 1;
    Start_Count_Step(Count_Kind::Countdown, 1 * S, 0);
    At(2 * S);  // a second into the breath
    Clock_Step(Test_Dialog, Surface_Control_Id);
    Paused = 1;  // the first step set the view up
    Clock_Step(Test_Dialog, Surface_Control_Id);
    const int drawn = kept.Redraw_Count();
    Clock_Step(Test_Dialog, Surface_Control_Id);
    EXPECT_EQ(drawn, kept.Redraw_Count());  // nothing moved: nothing drawn
    At(2 * S + 500);                        // the same text, another brightness
    Clock_Step(Test_Dialog, Surface_Control_Id);
    EXPECT_EQ(drawn + 1, kept.Redraw_Count());
    Surface::Unregister(&kept);
}

}  // namespace
