// The frame step's numbers and keys, the dialog callback message by message,
// and a headless run of the real dialog driven by key events.
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <tuple>

#include "app/dialog.h"
#include "frame/frame_step.h"
#include "frame/tick_batch.h"
#include "app/host.h"
#include "app/place.h"
#include "app/screens.h"
#include "dottext/dottext.h"
#include "mesh/mesh.h"
#include "raster/canvas.h"
#include "raster/fit.h"
#include "render/render.h"
#include "surface/registry.h"
#include "window/widget.h"
#include "tests/test_surface.h"

using namespace std::string_literals;

namespace {


// Program state as start-up and initialisation leave it, clock fixed at 12:34:56.
class FrameStepTest : public testing::Test {
protected:
    void SetUp() override {
        Reset_Frame_Step();
        Quick_Mode = 1;
        Vertex_Count = Face_Count = 0;
        Start_Dot_Text();
        Read_Clock = [] { return Clock_Time{12, 34, 56}; };
        Make_Dot_Raster(Glyph, Compose_Banner(), Dot_Raster);
        Surface::Register(Test_Dialog, Surface_Control_Id, &canvas);
    }
    void TearDown() override { Read_Clock = Real_Local_Time; }

    int32_t Step() { return Frame_Step(Test_Dialog, Surface_Control_Id, Dot_Raster); }

    // One step that reads key (after a first step, so the surface is attached).
    int32_t Step_With(const std::string& key) {
        canvas.Put_Key(key);
        return Step();
    }

    Raster::Canvas canvas{320, 200};
};

TEST_F(FrameStepTest, FirstStepSetsUpAndMoves) {
    EXPECT_EQ(0, Step());
    EXPECT_EQ(1.005f, Spin_Time);
    EXPECT_NEAR(810.05, Camera.Zoom, 1e-3);
    EXPECT_NEAR(42.8442, Temp_Mouse_z, 1e-4);
    EXPECT_NEAR(1.08442, Temp_Mouse_y, 1e-5);
    EXPECT_NEAR(-345.8312, Temp_Mouse_x, 1e-4);
    EXPECT_EQ(950.0f, Camera.X);
    EXPECT_EQ(520.0f, Camera.Y);
    EXPECT_EQ(8100.0f, Camera.Z);
    EXPECT_EQ(0, Light_Dir.X);
    EXPECT_EQ(0, Light_Dir.Y);
    EXPECT_EQ(-1, Light_Dir.Z);
    EXPECT_EQ(1, canvas.Redraw_Count());
    EXPECT_EQ(168 * 8, Vertex_Count);  // boxes only: the floor starts off
    EXPECT_EQ(168 * 12, Face_Count);
}

TEST_F(FrameStepTest, ZoomWrapsFirstOnStep899) {
    float before = 0;
    for (int step = 1; step <= 899; ++step) {
        before = Camera.Zoom;
        Step();
        if (step < 899) {
            ASSERT_GT(Camera.Zoom, before) << "wrapped early, on step " << step;
        }
    }
    EXPECT_NEAR(29962.82, before, 0.01);
    EXPECT_NEAR(17.77, Camera.Zoom, 0.01);
}

TEST_F(FrameStepTest, FirstStepReadsNoKey) {
    canvas.Put_Key("+");  // no surface is attached before the first frame
    Step();
    EXPECT_EQ("+", canvas.Take_Key());
}

TEST_F(FrameStepTest, EachKeyChangesItsValue) {
    struct Case {
        std::string key;
        float Camera_Record::*camera;  // or null: an angle
        float* angle;
        double change;  // added to the value; for the zoom keys, the factor
    };
    const Case cases[] = {
        {"y", nullptr, &Temp_Mouse_y, -1},      {"Y", nullptr, &Temp_Mouse_y, +1},
        {"z", nullptr, &Temp_Mouse_z, -1},      {"Z", nullptr, &Temp_Mouse_z, +1},
        {"\0I"s, nullptr, &Temp_Mouse_x, +10},  {"\0Q"s, nullptr, &Temp_Mouse_x, -10},
        {"\0P"s, &Camera_Record::Y, nullptr, +10}, {"\0H"s, &Camera_Record::Y, nullptr, -10},
        {"\0M"s, &Camera_Record::X, nullptr, +10}, {"\0K"s, &Camera_Record::X, nullptr, -10},
        {"e", &Camera_Record::Z, nullptr, -100}, {"E", &Camera_Record::Z, nullptr, +100},
    };
    Step();
    Paused = 1;  // only the key moves the view
    for (const Case& c : cases) {
        float& value = c.angle ? *c.angle : Camera.*c.camera;
        const float expected = static_cast<float>(static_cast<long double>(value) + c.change);
        Step_With(c.key);
        EXPECT_EQ(expected, value) << "key " << c.key;
    }
    EXPECT_EQ("", Key_Echo);
}

TEST_F(FrameStepTest, ZoomKeysScaleAndMinusStopsAt100) {
    struct Case {
        float expected;
        float zoom;
        std::string key;
    };
    const Case cases[] = {
        {static_cast<float>(1000.0L * 1.1f), 1000, "+"},
        {static_cast<float>(1000.0L * 0.9f), 1000, "-"},
        {100, 105, "-"},
        {100, 100, "-"},
        {35000 * 1.1f, 35000, "+"},  // paused: nothing brings it back under 30000
    };
    Step();
    Paused = 1;
    for (const Case& c : cases) {
        Camera.Zoom = c.zoom;
        Step_With(c.key);
        EXPECT_FLOAT_EQ(c.expected, Camera.Zoom) << c.zoom << " " << c.key;
    }
    Paused = 0;
    Step();
    EXPECT_LT(Camera.Zoom, 30000);  // the first unpaused step wraps it
}

TEST_F(FrameStepTest, SpacePausesMotionButNotTheClock) {
    Step();
    Step_With(" ");
    EXPECT_EQ(1, Paused);
    const Camera_Record camera = Camera;
    const float x = Temp_Mouse_x, y = Temp_Mouse_y, z = Temp_Mouse_z, spin = Spin_Time;
    Step();
    Step();
    EXPECT_EQ(camera.Zoom, Camera.Zoom);
    EXPECT_EQ(x, Temp_Mouse_x);
    EXPECT_EQ(y, Temp_Mouse_y);
    EXPECT_EQ(z, Temp_Mouse_z);
    EXPECT_GT(Spin_Time, spin);
    Step_With(" ");
    EXPECT_EQ(0, Paused);
    Step();  // the key came after this step's motion; the next one moves
    EXPECT_NE(camera.Zoom, Camera.Zoom);
}

TEST_F(FrameStepTest, HomeWhilePausedSetsUpOnTheNextStepAndStaysStill) {
    Step();
    Step_With(" ");
    Step_With("\0M"s);
    const std::string old_status = Last_Status_Line;
    Step_With("\0G"s);
    EXPECT_EQ(0, Spin_Time);
    EXPECT_EQ(old_status, Last_Status_Line);  // the step that reads Home still draws the old view
    EXPECT_EQ(960.0f, Camera.X);
    Step();
    EXPECT_EQ(1.005f, Spin_Time);
    EXPECT_EQ(950.0f, Camera.X);
    EXPECT_EQ(800.0f, Camera.Zoom);  // paused: set up and still
    EXPECT_EQ(-346.0f, Temp_Mouse_x);
    EXPECT_EQ(1, Paused);
}

TEST_F(FrameStepTest, QuickKeysToggleTheFloorFromTheNextStep) {
    Step();
    const int32_t boxes_only = Face_Count;
    Step_With("Q");
    EXPECT_EQ(0, Quick_Mode);
    EXPECT_EQ(boxes_only, Face_Count);  // this step's scene was built before the key
    Step();
    EXPECT_EQ(boxes_only + 756 * 4, Face_Count);
    Step_With("q");
    EXPECT_EQ(1, Quick_Mode);
    Step();
    EXPECT_EQ(boxes_only, Face_Count);
}

// --floor: the floor from the first step on, as Q would turn it on; without it, none.
TEST_F(FrameStepTest, FloorAtStartTurnsTheFloorOnFromTheFirstStep) {
    for (const int32_t floor : {0, 1}) {
        Floor_At_Start = floor;
        Start_Ticks();
        EXPECT_EQ(floor != 0 ? 0 : 1, Quick_Mode);
        Spin_Time = 0;
        Step();
        EXPECT_EQ(floor != 0, Face_Count > 1000) << Face_Count << " faces";  // 756 tiles of 4 faces
    }
}

// Every field of the settings reaches its program-wide value, and a reset brings
// back a plain run's: one left out by either would leak from one run into the next.
TEST_F(FrameStepTest, SettingsReachTheProgramAndResetBringsBackAPlainRun) {
    const auto settings_now = [] {
        const auto* clock = Read_Clock.target<Clock_Time (*)()>();
        return std::tuple(Calm_Motion, Readable_Motion, Floor_At_Start, Status_Shown, Clock_Format, Steady_Look,
                          Sign_Colour, clock && *clock == Real_Local_Time ? -1 : Read_Clock().Hour);
    };
    Clock_Settings asked;
    asked.Calm = asked.Readable = asked.Floor = asked.Steady = true;
    asked.Status = false;
    asked.Format = "%H";
    asked.Colour = Bgr(0, 255, 0);
    asked.Clock = [] { return Clock_Time{7, 0, 0}; };
    Set_Clock_Settings(asked);
    EXPECT_EQ(std::tuple(1, 1, 1, 0, std::string("%H"), 1, Bgr(0, 255, 0), 7), settings_now());
    Reset_Frame_Step();
    EXPECT_EQ(std::tuple(0, 0, 0, 1, std::string(), 0, Red_Sign, -1), settings_now());
}

// --no-status: the corner where the status line and help stand stays as the
// background, though the line is still written for whoever reads it.
TEST_F(FrameStepTest, WithoutTheStatusTheCornerStaysBlack) {
    for (const int32_t shown : {1, 0}) {
        Status_Shown = shown;
        Last_Status_Line.clear();
        Spin_Time = 0;
        Step();
        const QImage& image = canvas.Last_Frame();
        int lit = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 120; ++x) lit += image.pixel(x, y) != qRgb(0, 0, 0);
        EXPECT_EQ(shown != 0, lit > 50) << lit << " lit pixels, status " << shown;
        EXPECT_NE("", Last_Status_Line);
    }
}

TEST_F(FrameStepTest, EscapeQuitsWithoutDrawing) {
    Step();
    const int redraws = canvas.Redraw_Count();
    const float spin = Spin_Time;
    EXPECT_EQ(1, Step_With("\x1B"));
    EXPECT_EQ(redraws, canvas.Redraw_Count());
    EXPECT_GT(Spin_Time, spin);  // the motion of that step is not undone
}

TEST_F(FrameStepTest, KeysWithoutCommandAreEchoed) {
    struct Case {
        std::string expected;
        std::string key;
    };
    const Case cases[] = {
        {" 97a", "a"}, {" 0;", "\0;"s}, {" 0O", "\0O"s}, {" 13\r", "\r"}, {" 249\xF9", "\xF9"},
    };
    Step();
    for (const Case& c : cases) {
        Step_With(c.key);
        EXPECT_EQ(c.expected, Key_Echo);
    }
    Step_With("+");
    EXPECT_EQ(" 249\xF9", Key_Echo);  // a command key leaves the echo alone
}

TEST_F(FrameStepTest, NewestOfTwoKeysWins) {
    Step();
    Paused = 1;
    const float zoom = Camera.Zoom;
    canvas.Put_Key("+");
    canvas.Put_Key("-");
    Step();
    EXPECT_FLOAT_EQ(static_cast<float>(zoom * 0.9L), Camera.Zoom);
}

TEST_F(FrameStepTest, FirstFrameShowsBoxesAndTheStatusLine) {
    Raster::Canvas screen(1920, 1080);  // the scene is laid out for a full-HD screen
    Surface::Register(Test_Dialog, Surface_Control_Id, &screen);
    Step();
    EXPECT_EQ(" C.Zoom=810 tmx=-345.831 tmy=  1.084 tmz= 42.844 C.X= 950.0 C.Y= 520.0 C.Z= 8100.0",
              Last_Status_Line);
    int red = 0;
    const QImage& image = screen.Last_Frame();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) red += qRed(image.pixel(x, y)) > 80 && qGreen(image.pixel(x, y)) < 60;
    EXPECT_GT(red, 50);
}

// The largest sign a clock text makes, three lines of 40 characters of the
// densest glyph (the square 8 of the odd seconds), builds whole with the floor
// under it: a box of 8 corners and 12 faces a lit dot, a tile of 4 and 4 a cell.
TEST_F(FrameStepTest, TheLargestSignBuildsWhole) {
    const std::string line(40, '8');
    Clock_Format = line + "%n" + line + "%n" + line;
    Read_Clock = [] { return Clock_Time{12, 34, 57}; };
    Make_Dot_Raster(Glyph, Compose_Banner(), Dot_Raster);
    ASSERT_EQ(23, Dot_Raster.Last_Row);
    ASSERT_EQ(240, Dot_Raster.Last_Column);
    const auto lit = static_cast<int32_t>(std::count(Dot_Raster.Cells.begin(), Dot_Raster.Cells.end(), 1));
    EXPECT_EQ(3 * 40 * 23, lit);
    Floor_At_Start = 1;
    Start_Ticks();
    Make_Dot_Raster(Glyph, Compose_Banner(), Dot_Raster);
    Step();
    EXPECT_EQ(lit * 8 + 23 * 240 * 4, Vertex_Count);
    EXPECT_EQ(lit * 12 + 23 * 240 * 4, Face_Count);
    Clock_Format.clear();
}

// ---- Calm motion, and frames left out ---------------------------------------

TEST_F(FrameStepTest, CalmMotionStartsEachSweepAtTheFirstPace) {
    Calm_Motion = 1;
    int wraps = 0;
    for (int step = 1; step <= 1900; ++step) {
        const float before = Camera.Zoom;
        Step();
        ASSERT_LT(Camera.Zoom, 30000);
        if (Camera.Zoom < before) {
            ++wraps;
            EXPECT_EQ(1.0f, Spin_Time) << "step " << step;
            EXPECT_NE(-346.0f, Temp_Mouse_x);  // the angles keep what the motion made of them
        }
        ASSERT_LT(Spin_Time, 5.6f) << "step " << step;  // never past the first sweep's pace
    }
    EXPECT_EQ(2, wraps);
}

// A window's surface as the frame step sees it.
class Window_Canvas : public Raster::Canvas {
public:
    using Canvas::Canvas;
    bool Seen() const override { return seen; }
    bool Keeps_Frame() const override { return true; }
    bool seen = true;
};

// The frame step's state, bit for bit.
std::string State_Bits() {
    const float reals[] = {Spin_Time, Camera.X, Camera.Y, Camera.Z, Camera.Zoom,
                           Temp_Mouse_x, Temp_Mouse_y, Temp_Mouse_z};
    std::string bits(reinterpret_cast<const char*>(reals), sizeof reals);
    return bits + std::to_string(Paused) + std::to_string(Quick_Mode) + Key_Echo;
}

// A window that is hidden, or paused with nothing new to show, is spared frames;
// the state moves on bit for bit as on a surface that draws every frame, and
// what the window holds is that surface's picture whenever it can be seen.
TEST_F(FrameStepTest, FramesLeftOutChangeNeitherStateNorPicture) {
    struct Tick {
        std::string key;
        bool seen, drawn;
    };
    const Tick ticks[] = {
        {"", true, true},      {"", false, false},   {"y", false, false}, {"", true, true},
        {" ", true, true},     {"", true, false},    {"a", true, true},   {"q", true, false},
        {"", true, true},      {"", true, false},    {"\0G"s, true, false}, {"", true, true},
        {"", false, false},    {"", true, false},    {"Y", true, true},
    };
    std::vector<std::string> states;
    std::vector<QImage> pictures;
    for (const Tick& tick : ticks) {  // every frame drawn
        Step_With(tick.key);
        states.push_back(State_Bits());
        pictures.push_back(canvas.Last_Frame());
    }
    SetUp();
    Window_Canvas window(320, 200);
    Surface::Register(Test_Dialog, Surface_Control_Id, &window);
    for (size_t i = 0; i < std::size(ticks); ++i) {
        window.seen = ticks[i].seen;
        window.Put_Key(ticks[i].key);
        const int redraws = window.Redraw_Count();
        Step();
        EXPECT_EQ(states[i], State_Bits()) << "tick " << i;
        EXPECT_EQ(ticks[i].drawn, window.Redraw_Count() > redraws) << "tick " << i;
        if (ticks[i].seen) {
            EXPECT_EQ(pictures[i], window.Last_Frame()) << "tick " << i;
        }
    }
}

// A frame a tick could not draw (the compositor had not taken the one before)
// is drawn once the window can show one: the picture of that tick, the state
// untouched; nothing before the first tick, nor again for the frame kept.
TEST_F(FrameStepTest, CaughtUpFramesAreThoseOfTheLastTick) {
    const std::string keys[] = {"", "", "y", "", " ", "", "a", "+", "", "Y", "", " "};
    std::vector<QImage> pictures;
    for (const std::string& key : keys) {  // every frame drawn
        Step_With(key);
        pictures.push_back(canvas.Last_Frame());
    }
    SetUp();
    Window_Canvas window(320, 200);
    Surface::Register(Test_Dialog, Surface_Control_Id, &window);
    EXPECT_EQ(0, Frame_Catch_Up(Test_Dialog, Surface_Control_Id, Dot_Raster));
    EXPECT_EQ(0, window.Redraw_Count()) << "a frame before the first tick";
    for (size_t i = 0; i < std::size(keys); ++i) {
        window.seen = i % 4 == 3;  // now and then a tick draws its own frame
        window.Put_Key(keys[i]);
        Step();
        const std::string state = State_Bits();
        window.seen = true;
        EXPECT_EQ(0, Frame_Catch_Up(Test_Dialog, Surface_Control_Id, Dot_Raster));
        EXPECT_EQ(state, State_Bits()) << "tick " << i;
        EXPECT_EQ(pictures[i], window.Last_Frame()) << "tick " << i;
        const int redraws = window.Redraw_Count();
        Frame_Catch_Up(Test_Dialog, Surface_Control_Id, Dot_Raster);
        EXPECT_EQ(redraws, window.Redraw_Count()) << "tick " << i << ": the frame kept, drawn again";
    }
}

// ---- The readable motion -------------------------------------------------------

class ReadableMotionTest : public FrameStepTest {
protected:
    void SetUp() override {
        FrameStepTest::SetUp();
        Readable_Motion = 1;
        Surface::Register(Test_Dialog, Surface_Control_Id, &window);
        steps = 0;
    }

    void Step_With_Key(const std::string& key) {
        window.Put_Key(key);
        Step();
        ++steps;
    }

    // Runs unseen up to the step before `step`, then draws that one.
    void Step_To(long step) {
        window.seen = false;
        for (; steps < step - 1; ++steps) Step();
        window.seen = true;
        Step();
        ++steps;
    }

    // An angle taken to (-180, 180].
    static float Turn(float degrees) {
        const float turn = std::remainder(degrees, 360.0f);
        return turn == -180.0f ? 180.0f : turn;
    }

    Window_Canvas window{320, 200};
    long steps = 0;
};

// In our own motions no key sequence takes a view value to infinity or NaN: random
// keys (more + than -), then + held far past the zoom's ceiling, which - leaves again.
TEST_F(ReadableMotionTest, NoKeySequenceTakesTheViewPastFiniteValues) {
    namespace Key = Surface::Key;
    const std::string_view keys[] = {"+", "+", "+", "-", " ", "y", "Y", "z", "Z", "e", "E", "q",
                                Key::Up, Key::Down, Key::Left, Key::Right, Key::Page_Up, Key::Page_Down};
    const auto finite = [] {
        for (const float value : {Camera.X, Camera.Y, Camera.Z, Camera.Zoom, Temp_Mouse_x, Temp_Mouse_y, Temp_Mouse_z})
            if (!std::isfinite(value)) return false;
        return true;
    };
    for (const bool calm : {false, true}) {
        SCOPED_TRACE(calm ? "calm" : "readable");
        Reset_Frame_Step();
        Readable_Motion = calm ? 0 : 1;
        Calm_Motion = calm ? 1 : 0;
        window.seen = false;  // the keys act all the same; no frame need be drawn
        std::mt19937 random(calm ? 7 : 11);
        for (int step = 0; step < 20000; ++step) {
            Step_With_Key(std::string(keys[Random_Below(random, static_cast<int>(std::size(keys)))]));
            ASSERT_TRUE(finite()) << "step " << step;
        }
        Step_With_Key(" ");
        if (Paused == 0) Step_With_Key(" ");  // held still, so the calm zoom is not wrapped back
        for (int press = 0; press < 2000; ++press) Step_With_Key("+");
        ASSERT_TRUE(finite());
        const float ceiling = Camera.Zoom;
        Step_With_Key("-");
        EXPECT_LT(Camera.Zoom, ceiling);
    }
}

// A window's canvas whose picture takes the window's shape, as a readable window's does.
class Shaped_Canvas : public Window_Canvas {
public:
    using Window_Canvas::Window_Canvas;
    Surface::Picture_Size Shaped_Picture() const override { return shaped; }
    Surface::Picture_Size shaped;
};

// Wherever the motion is, and in each of the banner's looks, the sign faces front
// within 30 degrees about each axis, lies wholly inside the picture, and fills
// 70% to 90% of its width or of its height, whichever binds first: in the
// 1920x1080 picture and in pictures grown to windows of any shape, 4:1 strips to
// portrait, for texts short and long, of one line and of several. In a strip so
// wide that the height binds (7.7:1 for one line, less for several or a short
// one), the sign's height swings with its tilt and roll, from 47% to 83%.
TEST_F(ReadableMotionTest, TheSignStaysUprightWholeAndLarge) {
    const struct {
        const char* format;
        long ticks;
        double strip;  // the height binds in windows at least this much wider than high
    } texts[] = {
        {"", 60000, 7.7},
        {"%d %b %y %H:%M:%S", 45000, 7.7},               // 18 characters
        {"%d.%m.%Y %H:%M", 20000, 7.7},                  // 16, wide as the time text with its stars
        {"%d %b%n%H:%M", 45000, 5},                      // two lines
        {"%H:%M", 20000, 5},                             // short, its looks 13 and 11 characters wide
        {"%H", 20000, 5},                                // shorter, its looks too far apart to share a size
        {"%A %d %B %Y %H:%M:%S", 20000, 7.7},            // 33 characters
        {"%A%n%d %B %Y%n%H:%M:%S %A %B %Y", 20000, 5},   // three lines, the last of 40
    };
    const Clock_Time looks[] = {{12, 34, 56, 2026, 12, 16}, {12, 34, 57, 2026, 12, 16}, {12, 34, 55, 2026, 12, 16}};
    const QSize shapes[] = {{1920, 1080}, {800, 120}, {1600, 400}, {300, 600},
                            {1280, 720},  {720, 1280}, {1000, 1000}, {2400, 200}};
    Shaped_Canvas shaped{320, 200};
    for (const auto& text : texts) {
        for (const QSize& window_size : shapes) {
            const float least_filled = window_size.width() >= text.strip * window_size.height() ? 0.45f : 0.70f;
            const QSize picture = Raster::Shaped_Scene({Picture_Width, Picture_Height}, window_size);
            SCOPED_TRACE("'"s + text.format + "' in " + std::to_string(window_size.width()) + "x" + std::to_string(window_size.height()) +
                         " (picture " + std::to_string(picture.width()) + "x" + std::to_string(picture.height()) + ")");
            SetUp();
            Clock_Format = text.format;
            shaped.shaped = {picture.width(), picture.height()};
            Surface::Register(Test_Dialog, Surface_Control_Id, &shaped);
            float least = INFINITY, most = 0;
            for (long step = 1, sample = 0; step <= text.ticks; step = step < 250 ? 250 : step + 250, ++sample) {
                Read_Clock = [look = looks[sample % 3]] { return look; };
                Make_Dot_Raster(Glyph, Compose_Banner(), Dot_Raster);
                shaped.seen = false;
                for (; steps < step - 1; ++steps) Step();
                shaped.seen = true;
                Step();
                ++steps;
                for (const float angle : {Temp_Mouse_x, Temp_Mouse_y, Temp_Mouse_z})
                    ASSERT_LE(std::abs(Turn(angle)), 30.0f) << "step " << step;
                float left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
                for (int32_t i = 0; i < Vertices_In_Use(); ++i) {
                    left = std::min(left, Screen_Point[i].X);
                    right = std::max(right, Screen_Point[i].X);
                    top = std::min(top, Screen_Point[i].Y);
                    bottom = std::max(bottom, Screen_Point[i].Y);
                }
                ASSERT_GT(Vertices_In_Use(), 0);
                ASSERT_GE(left, 0) << "step " << step;
                ASSERT_LE(right, picture.width()) << "step " << step;
                ASSERT_GE(top, 0) << "step " << step;
                ASSERT_LE(bottom, picture.height()) << "step " << step;
                const float filled = std::max((right - left) / picture.width(), (bottom - top) / picture.height());
                least = std::min(least, filled);
                most = std::max(most, filled);
            }
            EXPECT_GE(least, least_filled);
            EXPECT_LE(most, 0.90f);
        }
    }
    Clock_Format.clear();
}

// A text's looks come and go every second, and the sign keeps its size through
// them once it has been aimed at: held still, the zoom stays as it is.
TEST_F(ReadableMotionTest, TheSignKeepsItsSizeThroughTheLooks) {
    const char* const formats[] = {"", "%d %b %y %H:%M:%S", "%d %b%n%H:%M", "%A %d %B %Y %H:%M:%S", "%H:%M", "%R %p"};
    const Clock_Time looks[] = {{12, 34, 56, 2026, 12, 16}, {12, 34, 57, 2026, 12, 16}, {12, 34, 55, 2026, 12, 16},
                                {12, 34, 58, 2026, 12, 16}};
    for (const char* format : formats) {
        SCOPED_TRACE("'"s + format + "'");
        SetUp();
        Clock_Format = format;
        Make_Dot_Raster(Glyph, Compose_Banner(), Dot_Raster);
        Step_With_Key(" ");  // held still: no breath
        std::vector<float> zooms;
        for (int round = 0; round < 3; ++round)
            for (const Clock_Time& look : looks) {
                Read_Clock = [look] { return look; };
                Make_Dot_Raster(Glyph, Compose_Banner(), Dot_Raster);
                Step();
                if (round > 0) zooms.push_back(Camera.Zoom);  // the first round sees each look once
            }
        for (const float zoom : zooms) EXPECT_EQ(zooms.front(), zoom);
    }
    Clock_Format.clear();
}

// The zoom breathes no faster than the growing zoom's first sweep (899 steps).
TEST_F(ReadableMotionTest, TheZoomBreathesSlowly) {
    window.seen = false;
    float before = 0, last = 0;
    long last_peak = 0, peaks = 0;
    for (long step = 1; step <= 30000; ++step) {
        Step();
        if (step > 2 && last > before && last >= Camera.Zoom) {  // step - 1 was a peak
            if (last_peak != 0) {
                ASSERT_GE(step - 1 - last_peak, 899) << "peak at step " << step - 1;
            }
            last_peak = step - 1;
            ++peaks;
        }
        before = last;
        last = Camera.Zoom;
    }
    EXPECT_GE(peaks, 5);  // it does breathe
}

// Keys act on the readable view as on any: the motion then swings about what
// they made of it; Space holds it still, and Home brings the first view back.
TEST_F(ReadableMotionTest, KeysMoveTheViewAndTheMotionCarriesOn) {
    Step_To(500);
    const float zoom = Camera.Zoom, y = Temp_Mouse_y, x = Temp_Mouse_x;
    SetUp();
    Step_To(10);
    for (const std::string& key : {"+"s, "y"s, "y"s, "\0I"s}) Step_With_Key(key);  // zoom, turn twice, page up
    Step_To(500);
    EXPECT_NEAR(zoom * 1.1f, Camera.Zoom, zoom * 1e-4f);
    EXPECT_NEAR(y - 2, Temp_Mouse_y, 1e-3f);
    EXPECT_NEAR(x + 10, Temp_Mouse_x, 1e-3f);

    Step_With_Key(" ");
    const std::string held = State_Bits().substr(sizeof(float));  // all but Spin_Time
    for (int i = 0; i < 50; ++i) Step();
    EXPECT_EQ(held, State_Bits().substr(sizeof(float)));
    Step_With_Key(" ");
    EXPECT_NEAR(x + 10, Temp_Mouse_x, 0.5f);  // on from where it stood, no jump

    Step_With_Key("\0G"s);  // Home: this step still moves on, the next sets up
    Step();
    const std::string home = State_Bits();
    SetUp();
    Step();
    EXPECT_EQ(State_Bits(), home);
}

// A window reshaped under the readable view takes it along: the middle moves with
// the picture's, the zoom grows with the sign's room, what keys did stays; back in
// the standard picture it is the view that never left it. Home sets it up anew
// for the shape it has.
TEST_F(ReadableMotionTest, AReshapedWindowTakesTheViewAlong) {
    Shaped_Canvas shaped{320, 200};
    Surface::Register(Test_Dialog, Surface_Control_Id, &shaped);
    shaped.seen = false;
    Step();
    for (const std::string& key : {"+"s, "\0M"s, "\0M"s}) {  // zoom in, right twice
        shaped.Put_Key(key);
        Step();
    }
    const Camera_Record standard = Camera;
    shaped.shaped = {7200, 1080};  // 800x120's
    Step();
    EXPECT_NEAR(standard.X + 2640, Camera.X, 0.01f);
    EXPECT_EQ(standard.Y, Camera.Y);
    EXPECT_NEAR(standard.Zoom * 3.75f, Camera.Zoom, Camera.Zoom * 1e-3f);  // breathing a step on
    shaped.shaped = {};
    Step();
    EXPECT_NEAR(standard.X, Camera.X, 0.01f);
    EXPECT_NEAR(standard.Zoom, Camera.Zoom, Camera.Zoom * 1e-3f);

    shaped.shaped = {1920, 3840};  // 300x600's: the width binds, as in the standard picture
    shaped.Put_Key("\0G"s);
    Step();
    Step();
    const Camera_Record portrait = Camera;
    SetUp();
    Step();
    EXPECT_EQ(Camera.X, portrait.X);
    EXPECT_EQ(Camera.Y + 1380, portrait.Y);
    EXPECT_EQ(Camera.Zoom, portrait.Zoom);
}

// ---- The dialog callback ----------------------------------------------------

class DialogTest : public FrameStepTest {
protected:
    void SetUp() override {
        FrameStepTest::SetUp();
        Quick_Mode = 0;
        Dot_Raster = {};
        dialog = Host::NewDialog(0, 0, "", Default_Position, Default_Position, 320, 200, 0, 0);
        Host::AddSurface(dialog, Surface_Control_Id, "", 0, 0, 320, 200, 0x100, 0);
        surface = Find_Surface();
        ASSERT_NE(nullptr, surface);
        // A window that cannot be seen gets no frames.
        surface->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(surface->window()));
    }

    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Read_Wake_Clock = Steady_Clock_Ms;
        FrameStepTest::TearDown();
    }

    Onscreen::Surface_Widget* Find_Surface() {
        Surface::Attach(dialog, Surface_Control_Id, true);
        return dynamic_cast<Onscreen::Surface_Widget*>(Surface::Attached());
    }

    Dialog_Handle dialog = 0;
    Onscreen::Surface_Widget* surface = nullptr;
};

// Frames capped at 2 a second, in the modal run with its own wakes: 100 ticks run
// (ticks held to the frames' pace would need 50 s) and each moves the state on,
// while no more frames are drawn than the cap allows in the time measured, and a
// second one once its gap has passed.
TEST_F(DialogTest, CappedFramesLeaveTheTicksTheirPace) {
    constexpr int cap = 2, least_ticks = 100;
    surface->Cap_Frames(cap);
    QElapsedTimer wall;
    wall.start();
    bool ticked = false;
    int64_t ticks = 0;
    int drawn = 0;
    float spin = 0;
    double seconds = 0;
    QTimer::singleShot(0, [&] {
        ticked = QTest::qWaitFor([] { return Ticks_Run() >= least_ticks; }, 20000);
        // Read together, between two wakes.
        seconds = static_cast<double>(wall.elapsed()) / 1000;
        ticks = Ticks_Run();
        drawn = surface->Canvas().Redraw_Count();
        spin = Spin_Time;
        Host::EndDialog(dialog, 0);
    });
    Host::ShowModal(dialog, Dialog_Callback);
    ASSERT_TRUE(ticked) << Ticks_Run() << " ticks in " << wall.elapsed() << " ms";
    float expected = 1;  // set up by the first tick, then a step each
    for (int64_t tick = 0; tick < ticks; ++tick) expected = static_cast<float>(static_cast<long double>(expected) + 0.005f);
    EXPECT_EQ(expected, spin) << ticks << " ticks";
    EXPECT_GE(drawn, 2) << ticks << " ticks in " << seconds << " s";
    EXPECT_LE(drawn, cap * seconds + 1) << ticks << " ticks in " << seconds << " s";
}

TEST_F(DialogTest, MessagesActAsTheTableSays) {
    EXPECT_EQ(0, Dialog_Callback(dialog, WM_INITDIALOG, 0, 0));
    EXPECT_EQ(7, Dot_Raster.Last_Row);
    EXPECT_EQ(108, Dot_Raster.Last_Column);
    EXPECT_EQ(1, Quick_Mode);
    EXPECT_EQ(Tick_Timer_Id, Timer_Id);

    Dialog_Callback(dialog, WM_TIMER, 112, 0);  // someone else's timer
    EXPECT_EQ(0, surface->Canvas().Redraw_Count());
    EXPECT_EQ(0, Spin_Time);

    EXPECT_EQ(0, Dialog_Callback(dialog, WM_TIMER, Tick_Timer_Id, 0));
    EXPECT_EQ(1, surface->Canvas().Redraw_Count());
    EXPECT_EQ(168 * 12, Face_Count);  // banner and raster built in the same tick

    Dialog_Callback(dialog, WM_COMMAND, 1, 0);
    Dialog_Callback(dialog, 0x0200, 9999, 0);  // a message it does not act on
    EXPECT_NE(nullptr, Find_Surface());          // the dialog still lives

    EXPECT_EQ(0, Dialog_Callback(dialog, WM_COMMAND, Surface_Control_Id | (5u << 16), 0));
    EXPECT_EQ(nullptr, Find_Surface());  // ended, whatever the notification code
}

TEST_F(DialogTest, CancelEndsTheDialog) {
    Dialog_Callback(dialog, WM_INITDIALOG, 0, 0);
    Dialog_Callback(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(nullptr, Find_Surface());
}

TEST_F(DialogTest, EscapeInATickEndsTheDialog) {
    int64_t now_ms = 5000;
    Read_Wake_Clock = [&] { return now_ms; };
    Dialog_Callback(dialog, WM_INITDIALOG, 0, 0);
    Dialog_Callback(dialog, WM_TIMER, Tick_Timer_Id, 0);
    surface->Canvas().Put_Key("\x1B");
    now_ms += Tick_Ms;
    Dialog_Callback(dialog, WM_TIMER, Tick_Timer_Id, 0);
    EXPECT_EQ(nullptr, Find_Surface());
    EXPECT_EQ(1, surface->Canvas().Redraw_Count());
}

// The real modal run: QTest key clicks reach the frame step through the surface.
// The surface keeps only the newest unread key, so each key goes once the one
// before has acted.
TEST_F(DialogTest, ModalRunTakesKeysUntilEscape) {
    std::string failed;  // what did not come
    bool escaped = false;
    QTimer::singleShot(0, [&] {
        const auto acted = [&](std::string what, const std::function<bool()>& effect) {
            if (QTest::qWaitFor(effect, 10000)) return true;
            failed = std::move(what);
            Host::EndDialog(dialog, 0);
            return false;
        };
        const auto key = [&](Qt::Key key, std::string what, const std::function<bool()>& effect) {
            QTest::keyClick(surface, key);
            return acted(std::move(what), effect);
        };
        acted("a first frame", [&] { return surface->Canvas().Redraw_Count() > 0; }) &&
            key(Qt::Key_Space, "Space's pause", [] { return Paused == 1; }) &&
            key(Qt::Key_Q, "Q's floor", [] { return Quick_Mode == 0; }) &&
            key(Qt::Key_A, "a's echo", [] { return Key_Echo == " 97a"; }) && (escaped = true);
        if (escaped) QTest::keyClick(surface, Qt::Key_Escape);
    });
    QTimer safety_net;  // never hang the suite
    safety_net.setSingleShot(true);
    QObject::connect(&safety_net, &QTimer::timeout, [&] {
        failed = "the end after Escape";
        Host::EndDialog(dialog, 0);
    });
    safety_net.start(60000);
    Host::ShowModal(dialog, Dialog_Callback);
    ASSERT_EQ("", failed);
    EXPECT_TRUE(escaped);
    EXPECT_EQ(1, Paused);
    EXPECT_EQ(0, Quick_Mode);
    EXPECT_EQ(" 97a", Key_Echo);
    EXPECT_GT(Spin_Time, 1.0f);
}


// ---- Every screen ------------------------------------------------------------------

// The surfaces of the clock's windows that show, in the order of their screens.
std::vector<Onscreen::Surface_Widget*> Shown_Surfaces() {
    std::vector<Onscreen::Surface_Widget*> shown;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* surface = window->findChild<Onscreen::Surface_Widget*>(); surface && window->isVisible())
            shown.push_back(surface);
    std::sort(shown.begin(), shown.end(), [](const QWidget* a, const QWidget* b) {
        return QGuiApplication::screens().indexOf(a->screen()) < QGuiApplication::screens().indexOf(b->screen());
    });
    return shown;
}

// A window manager puts a full-screen window on the monitor that holds most of it:
// a screen's window starts on the largest part of it that no other screen covers.
TEST(OwnPart, IsTheLargestPartNoOtherScreenCovers) {
    struct Case {
        const char* what;
        QRect screen;
        QList<QRect> others;
        QRect part;
    };
    const QRect whole(0, 0, 2560, 720), right(1280, 0, 1280, 720);
    const Case cases[] = {
        {"no other screen", whole, {}, whole},
        {"others beside it", QRect(0, 0, 1280, 720), {right, QRect(2560, 0, 800, 600)}, QRect(0, 0, 1280, 720)},
        {"the whole screen over the right half", whole, {right}, QRect(0, 0, 1280, 720)},
        {"a wider right part beats a left one", QRect(0, 0, 3840, 720), {QRect(1000, 0, 800, 720)},
         QRect(1800, 0, 2040, 720)},
        {"left and right halves cover it all", whole, {QRect(0, 0, 1280, 720), right}, whole},
        {"a mirror of the same size", right, {right}, right},
        {"inside another", right, {whole}, right},
        {"a corner covered: the wider band", QRect(0, 0, 1000, 800), {QRect(0, 0, 500, 200)}, QRect(0, 200, 1000, 600)},
        {"a band above and below: the middle", QRect(0, 0, 1000, 1000),
         {QRect(0, 0, 1000, 100), QRect(0, 900, 1000, 100)}, QRect(0, 100, 1000, 800)},
        {"a screen in the middle: the largest side", QRect(0, 0, 1000, 1000), {QRect(300, 400, 100, 100)},
         QRect(400, 0, 600, 1000)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.part, Host::Own_Part(c.screen, c.others)) << c.what;
}

// Under --screen all each test screen (800x600 device pixels, at scale 1 and 2)
// gets a window covering it, its picture fitted at its own resolution, and the one tick draws on
// both. A key typed into either acts once for both; a window hidden a while misses
// frames and gets the picture again when shown, paused as it is; Escape in the
// second ends the clock and takes every window with it.
TEST_F(FrameStepTest, EveryScreenGetsAWindowAndTheirKeysActOnAll) {
    Host::Placement every;
    every.screen = Host::All_Screens;
    std::string error;
    ASSERT_TRUE(Host::Place(every, error)) << error;
    const Dialog_Handle dialog = Host::NewDialog(0, 0, "", Default_Position, Default_Position, 800, 600, 0, 0);
    ASSERT_TRUE(Host::AddSurface(dialog, Surface_Control_Id, "", 0, 0, 800, 600, 0x100, 0));
    bool checked = false;
    QTimer::singleShot(0, [&] {
        const std::vector<Onscreen::Surface_Widget*> shown = Shown_Surfaces();
        const QList<QScreen*> screens = QGuiApplication::screens();
        ASSERT_EQ(2u, shown.size());
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(screens[i]->geometry(), shown[i]->window()->geometry()) << i;
            EXPECT_EQ(QSize(800, 450), shown[i]->Canvas().Image().size()) << i;  // 800 device pixels wide
        }
        const auto drawn = [&] { return shown[0]->Canvas().Redraw_Count() > 0 && shown[1]->Canvas().Redraw_Count() > 0; };
        ASSERT_TRUE(QTest::qWaitFor(drawn, 10000));
        QTest::keyClick(shown[1], Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([] { return Paused == 1; }, 10000));

        shown[1]->window()->hide();
        // Unseen once the platform says so, which may be a tick or two later.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown[1]->Seen(); }, 10000));
        const int hidden_at = shown[1]->Canvas().Redraw_Count();
        const int first_at = shown[0]->Canvas().Redraw_Count();
        QTest::keyClick(shown[0], Qt::Key_A);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Key_Echo == " 97a" && shown[0]->Canvas().Redraw_Count() > first_at; },
                                    10000));
        EXPECT_EQ(1, Paused) << "a key acted twice";
        EXPECT_EQ(hidden_at, shown[1]->Canvas().Redraw_Count());
        shown[1]->window()->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown[1]->Canvas().Redraw_Count() > hidden_at; }, 10000))
            << "the window shown again keeps its old picture";
        checked = true;
        QTest::keyClick(shown[1], Qt::Key_Escape);
    });
    QTimer::singleShot(60000, [dialog] { Host::EndDialog(dialog, 0); });  // never hang the suite
    Host::ShowModal(dialog, Dialog_Callback);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(Shown_Surfaces().empty());
    ASSERT_TRUE(Host::Place({}, error)) << error;
}

}  // namespace

// ---- Extreme views and the long-running clock -----------------------------------

class ExtremeViewTest : public FrameStepTest {
protected:
    // Presses key `times` times, one a step; every step must draw its frame.
    void Press(const std::string& key, int times) {
        for (int i = 0; i < times; ++i) {
            const int redraws = canvas.Redraw_Count();
            ASSERT_EQ(0, Step_With(key));
            ASSERT_EQ(redraws + 1, canvas.Redraw_Count()) << "no frame after " << key;
        }
    }
};

TEST_F(ExtremeViewTest, KeysPushTheViewToExtremesAndHomeRestoresIt) {
    Step();
    Press("e", 81);
    EXPECT_EQ(0.0f, Camera.Z);  // every vertex near the camera plane
    Press("e", 200);
    EXPECT_EQ(-20000.0f, Camera.Z);  // the scene behind the camera
    Paused = 1;                      // so the zoom is not wrapped back
    Press("+", 200);
    EXPECT_GT(Camera.Zoom, 1e10f);
    Press("-", 200);
    EXPECT_GE(Camera.Zoom, 100.0f);
    Press("\0I"s, 10000);
    EXPECT_EQ(static_cast<float>(Temp_Mouse_x), Temp_Mouse_x);
    EXPECT_GT(Temp_Mouse_x, 99000.0f);
    Press("\0M"s, 500);
    Press("\0P"s, 500);
    EXPECT_EQ(5950.0f, Camera.X);
    EXPECT_EQ(5520.0f, Camera.Y);
    Press("\0G"s, 1);
    Step();
    EXPECT_EQ(950.0f, Camera.X);
    EXPECT_EQ(520.0f, Camera.Y);
    EXPECT_EQ(8100.0f, Camera.Z);
    EXPECT_EQ(800.0f, Camera.Zoom);
    EXPECT_EQ(-346.0f, Temp_Mouse_x);
    EXPECT_EQ(1.0f, Temp_Mouse_y);
    EXPECT_EQ(42.0f, Temp_Mouse_z);
}

TEST_F(ExtremeViewTest, ZoomThatOverflowsComesBackThroughMinus) {
    Step();
    Paused = 1;
    Camera.Zoom = 3.3e38f;  // times 1.1 passes the largest float
    Press("+", 1);
    EXPECT_TRUE(std::isinf(Camera.Zoom));
    Paused = 0;
    Step();  // the remainder of infinity is NaN
    EXPECT_TRUE(std::isnan(Camera.Zoom));
    Press("-", 1);  // the larger of 100 and NaN is 100
    EXPECT_EQ(100.0f, Camera.Zoom);
}

TEST_F(FrameStepTest, ClockThatStoppedGrowingStillDrawsFrames) {
    Step();
    Spin_Time = 131072;  // about three days at 100 ticks a second
    const int redraws = canvas.Redraw_Count();
    Step();
    Step();
    EXPECT_EQ(131072.0f, Spin_Time);  // 0.005 is below half a unit of the float here
    EXPECT_EQ(redraws + 2, canvas.Redraw_Count());
}

// The whole pipeline at the starting view: the 12:34:56 scene with the floor,
// drawn on a full-HD surface, shows a box's shaded front colour at the
// projected centre of its front face.
TEST_F(FrameStepTest, BoxFrontFaceShowsItsShadedColour) {
    Raster::Canvas screen(1920, 1080);
    Surface::Register(Test_Dialog, Surface_Control_Id, &screen);
    Quick_Mode = 0;
    Vertex_Count = Face_Count = 0;
    Build_Floor_Grid(-2160, -140, 108, 7, 40, 40);
    Build_Dot_Boxes(Dot_Raster, -2150, -130, 108, 7, 40);
    Commit_Vertices();
    Set_Light_Dir(0, 0, 1);
    Compute_Normals();
    Camera = {950, 520, 8100, 800};
    Draw_Frame(Test_Dialog, Surface_Control_Id, -346, 1, 42);
    ASSERT_EQ(4368, Vertex_Count);
    ASSERT_EQ(5040, Face_Count);

    // The third box of the first raster row: "*" lights columns 1, 3 and 5, so
    // it stands at column index 4 and is 4 units deep; its base faces the viewer.
    const int32_t box = 2, first_vertex = 756 * 4 + box * 8, front_face = 756 * 4 + box * 12;
    ASSERT_EQ(4.0f, Model_Vertex[first_vertex + 4].Z);  // P3 stands j units behind the base
    float x = 0, y = 0;
    for (int v = 0; v < 4; ++v) {
        x += Screen_Point[first_vertex + v].X / 4;
        y += Screen_Point[first_vertex + v].Y / 4;
    }
    const float shade = Face_Shade(front_face);
    ASSERT_GT(shade, 0.9f);
    const int red = Round_To_Int32(static_cast<long double>(shade) * 100);  // row 0: (100, 0, 0)
    EXPECT_EQ(qRgb(red, 0, 0), screen.Last_Frame().pixel(Round_To_Int32(x), Round_To_Int32(y)));
}
