// Ticks run in batches against the same ticks run one by one: random wakes and
// keys, a long sleep, and when the next wake is asked for.
#include <QImage>
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "frame/count_step.h"
#include "frame/frame_step.h"
#include "frame/tick_batch.h"
#include "mesh/mesh.h"
#include "raster/canvas.h"
#include "render/render.h"
#include "tests/test_surface.h"

namespace {

// A canvas that is seen only when told.
class Shown_Canvas : public Raster::Canvas {
public:
    using Canvas::Canvas;
    bool Seen() const override { return seen; }
    bool seen = true;
};

// The state a run leaves, compared bit for bit.
struct Run_State {
    std::array<float, 8> reals{};
    int32_t paused = 0, quick_mode = 0, sign_colour = 0;
    std::string key_echo, clock_format, count_text;
    int64_t ticks = 0;
    int zeros = 0;  // On_Count_Zero's calls
    QImage picture;

    bool operator==(const Run_State& other) const {
        return std::memcmp(reals.data(), other.reals.data(), sizeof reals) == 0 && paused == other.paused &&
               quick_mode == other.quick_mode && sign_colour == other.sign_colour && key_echo == other.key_echo &&
               clock_format == other.clock_format && count_text == other.count_text && ticks == other.ticks &&
               zeros == other.zeros && picture == other.picture;
    }
};

std::string Describe(const Run_State& state);
void PrintTo(const Run_State& state, std::ostream* out) { *out << Describe(state); }

std::string Describe(const Run_State& state) {
    std::string text;
    for (const float real : state.reals) text += std::to_string(real) + " ";
    return text + "paused " + std::to_string(state.paused) + " floor " + std::to_string(state.quick_mode) +
           " echo '" + state.key_echo + "' format '" + state.clock_format + "' count '" + state.count_text +
           "' ticks " + std::to_string(state.ticks) + " zeros " + std::to_string(state.zeros);
}

struct Key_Arrival {
    int64_t at_ms;
    std::string key;
};

constexpr int64_t Start_Ms = 1000;
constexpr int64_t Real_Start_Ms = 1'800'000'000'123;  // a real clock in 2027, off the second

class TickBatchTest : public testing::Test {
public:  // the checks below drive it from a function of their own
    void TearDown() override {
        Surface::Unregister(canvas_.get());
        Read_Clocks_At_Tick_Times(Real_Count_Clocks);  // not the fixture's, once it is gone
        Reset_Frame_Step();
        Read_Clock = Real_Local_Time;
        Read_Wake_Clock = Steady_Clock_Ms;
    }

    // A fresh clock as the dialog starts it, its clocks reading now_ms_.
    void Start(const Clock_Settings& asked) {
        Reset_Frame_Step();
        now_ms_ = Start_Ms;
        zeros_ = 0;
        Clock_Settings settings = asked;
        settings.Count.Started = Fake_Clocks();
        Set_Clock_Settings(settings);
        On_Count_Zero = [this] { ++zeros_; };
        Read_Clocks_At_Tick_Times([this] { return Fake_Clocks(); });
        Start_Dot_Text();
        Start_Ticks();
        Vertex_Count = Face_Count = 0;
        canvas_ = std::make_unique<Shown_Canvas>(160, 90);  // nothing drawn by a run before
        Surface::Register(Test_Dialog, Surface_Control_Id, canvas_.get());
        Start_Tick_Batches(Start_Ms);
    }

    Count_Clocks Fake_Clocks() const { return {now_ms_, Real_Start_Ms + now_ms_ - Start_Ms}; }

    int32_t Wake(int64_t at_ms, bool draw = true) {
        now_ms_ = at_ms;
        return Run_Due_Ticks(Test_Dialog, Surface_Control_Id, at_ms, draw);
    }

    // The key lands once the ticks due before it have run, as the dialog has it.
    void Key(const Key_Arrival& key) {
        Wake(key.at_ms, false);
        canvas_->Put_Key(key.key);
    }

    Run_State State() const {
        return {{Spin_Time, Camera.X, Camera.Y, Camera.Z, Camera.Zoom, Temp_Mouse_x, Temp_Mouse_y, Temp_Mouse_z},
                Paused,
                Quick_Mode,
                Sign_Colour,
                Key_Echo,
                Clock_Format,
                Shown_Count.Kind == Count_Kind::None ? std::string() : Shown_Count_Text(),
                Ticks_Run(),
                zeros_,
                canvas_->Last_Frame()};
    }

    // ticks one by one, each at its time, with the keys that came before it; each
    // drawn, as dotclock-snap draws them (so the state hangs on no frame skipped),
    // or only the last.
    Run_State One_By_One(const Clock_Settings& settings, int64_t ticks, const std::vector<Key_Arrival>& keys,
                         bool each_drawn) {
        Start(settings);
        size_t next_key = 0;
        for (int64_t tick = 1; tick <= ticks; ++tick) {
            const int64_t due = Tick_Due_Ms(tick);
            for (; next_key < keys.size() && keys[next_key].at_ms < due; ++next_key) canvas_->Put_Key(keys[next_key].key);
            canvas_->seen = each_drawn || tick == ticks;
            if (Wake(due) != 0) break;
        }
        return State();
    }

    // The same ticks run at the wakes given and when keys come, the clock seen
    // throughout; a last wake at the last tick's time.
    Run_State In_Batches(const Clock_Settings& settings, int64_t ticks, const std::vector<int64_t>& wakes,
                         const std::vector<Key_Arrival>& keys) {
        Start(settings);
        const int64_t end = Tick_Due_Ms(ticks);
        size_t next_key = 0;
        for (const int64_t wake : wakes) {
            for (; next_key < keys.size() && keys[next_key].at_ms <= wake; ++next_key) Key(keys[next_key]);
            if (Wake(wake) != 0) return State();
        }
        for (; next_key < keys.size(); ++next_key) Key(keys[next_key]);
        Wake(end);
        return State();
    }

    std::unique_ptr<Shown_Canvas> canvas_;
    int64_t now_ms_ = Start_Ms;
    int zeros_ = 0;
};

Clock_Settings With(bool readable, bool calm, bool still, Count_Kind count, int64_t duration_ms,
                    const char* format = "") {
    Clock_Settings settings;
    settings.Format = format;
    settings.Readable = readable;
    settings.Calm = calm;
    settings.Still = still;
    settings.Floor = true;
    settings.Count.Kind = count;
    settings.Count.Duration_Ms = duration_ms;
    return settings;
}

struct Batch_Case {
    const char* name;
    Clock_Settings settings;
};

// Random wakes (from a tick apart to seconds apart) and keys (none of them Escape)
// over 8 s of ticks, for a table of seeds: the state, the count's calls at zero
// and the last picture are those of the ticks run one by one (each drawn where
// each_drawn, as dotclock-snap draws them).
void Check_Batches(TickBatchTest& test, const std::vector<Batch_Case>& cases, bool each_drawn);

TEST_F(TickBatchTest, BatchesOfRandomWakesAndKeysLeaveTheStateOfTicksOneByOne) {
    Check_Batches(*this,
                  {
                      {"growing zoom", With(false, false, false, Count_Kind::None, 0)},
                      {"calm", With(false, true, false, Count_Kind::None, 0)},
                      {"still", With(false, false, true, Count_Kind::None, 0)},
                      {"countdown of 3 s", With(false, false, false, Count_Kind::Countdown, 3000)},
                      {"stopwatch, still", With(false, false, true, Count_Kind::Stopwatch, 0)},
                  },
                  false);
}

// The readable view is aimed at each tick's raster, drawn or not: against every
// tick drawn, so the state hangs on no frame left out.
TEST_F(TickBatchTest, BatchesOfTheReadableViewLeaveTheStateOfTicksEachDrawn) {
    Check_Batches(*this,
                  {
                      {"readable", With(true, false, false, Count_Kind::None, 0)},
                      {"readable still", With(true, false, true, Count_Kind::None, 0)},
                  },
                  true);
}

// Its looks differ too much to share one size: the view is aimed at each second's.
TEST_F(TickBatchTest, BatchesOfTheReadableViewOfAShortTextLeaveTheStateOfTicksEachDrawn) {
    Check_Batches(*this, {{"readable, the hour alone", With(true, false, false, Count_Kind::None, 0, "%H")}}, true);
}

TEST_F(TickBatchTest, BatchesOfTheReadableViewOfTwoLinesLeaveTheStateOfTicksEachDrawn) {
    Check_Batches(*this, {{"readable, two lines", With(true, false, false, Count_Kind::None, 0, "%d %b%n%H:%M:%S")}},
                  true);
}

void Check_Batches(TickBatchTest& test, const std::vector<Batch_Case>& cases, bool each_drawn) {
    const char* const key_texts[] = {" ", "+", "-", "y", "Z", "Q", "\0G", "p", "r", "a", "\0H"};
    constexpr int64_t ticks = 800;
    for (const Batch_Case& c : cases)
        for (const uint32_t seed : {1u, 2u, 3u, 7u}) {
            std::mt19937 random(seed);
            std::vector<int64_t> wakes;
            // Mostly a frame or so apart, now and then a long sleep; the last at the last tick.
            const int64_t last_due = Start_Ms + (ticks - 1) * Tick_Ms;
            for (int64_t at = Start_Ms + Random_Below(random, 40); at < last_due;
                 at += Random_Below(random, 10) == 0 ? Random_Below(random, 2500) : Random_Below(random, 40))
                wakes.push_back(at);
            std::vector<Key_Arrival> keys;
            for (int i = Random_Below(random, 12); i > 0; --i) {
                const int which = Random_Below(random, static_cast<int>(std::size(key_texts)));
                const std::string key = which == 6 || which == 10 ? std::string("\0", 1) + key_texts[which][1]
                                                                  : std::string(key_texts[which]);
                keys.push_back({Start_Ms + Random_Below(random, static_cast<int>(ticks * Tick_Ms)), key});
            }
            std::sort(keys.begin(), keys.end(), [](const Key_Arrival& a, const Key_Arrival& b) { return a.at_ms < b.at_ms; });
            const Run_State alone = test.One_By_One(c.settings, ticks, keys, each_drawn);
            const Run_State batched = test.In_Batches(c.settings, ticks, wakes, keys);
            EXPECT_EQ(alone, batched) << c.name << ", seed " << seed << ", " << keys.size() << " keys, "
                                      << wakes.size() << " wakes";
        }
}

// An hour unseen, moving or still, then seen: the one wake that shows it again
// draws the picture of the ticks elapsed.
TEST_F(TickBatchTest, AnHourUnseenIsCaughtUpInOneWake) {
    constexpr int64_t hour_ticks = 3600 * 1000 / Tick_Ms;
    for (const bool still : {false, true}) {
        const Clock_Settings settings = With(true, false, still, Count_Kind::None, 0);
        const Run_State alone = One_By_One(settings, hour_ticks + 1, {}, false);
        Start(settings);
        Wake(Start_Ms);
        canvas_->seen = false;
        Wake(Start_Ms + 250);
        canvas_->seen = true;
        const int64_t shown_at = Tick_Due_Ms(hour_ticks + 1);
        Wake(shown_at);
        const Run_State caught_up = State();
        EXPECT_EQ(2, canvas_->Redraw_Count()) << "still " << still << ": the first tick's frame, and one when seen again";
        EXPECT_EQ(alone, caught_up) << "still " << still;
    }
}

// When the next wake is wanted: the next tick while the motion moves or a sign
// breathes; while still, the tick that reads the next second, whose look the sign
// takes (or, one look for all, the next minute for a format without seconds, or
// the count's next second); a count's zero.
TEST_F(TickBatchTest, TheNextWakeComesWhenThePictureCanChange) {
    struct Case {
        const char* name;
        Clock_Settings settings;
        std::string format;
        bool steady;           // one look every second: only the text turns
        int64_t wake_ms;       // when the clock wakes, after Start_Ms
        int64_t change_ms;     // Next_Change_Ms then, after Start_Ms
        int64_t zero_ms;       // Next_Zero_Ms then, after Start_Ms; -1: Never_Ms
    };
    // The real clock stands 123 ms into its second at Start_Ms: the next second
    // comes at 877 ms, read first by the tick due at 880.
    const Case cases[] = {
        {"moving", With(false, false, false, Count_Kind::None, 0), "", false, 500, 510, -1},
        {"still", With(false, false, true, Count_Kind::None, 0), "", false, 500, 880, -1},
        {"still, later", With(false, false, true, Count_Kind::None, 0), "", false, 1500, 1880, -1},
        {"still, its looks turning", With(false, false, true, Count_Kind::None, 0), "%H:%M", false, 500, 880, -1},
        {"still, minutes", With(false, false, true, Count_Kind::None, 0), "%H:%M", true, 500, 0, -1},
        {"still countdown, its looks turning", With(false, false, true, Count_Kind::Countdown, 5000), "", false, 2500,
         2880, 5000},
        {"still countdown", With(false, false, true, Count_Kind::Countdown, 5000), "", true, 2500, 3000, 5000},
        {"countdown past zero", With(false, false, true, Count_Kind::Countdown, 1000), "", false, 1500, 1510, -1},
    };
    for (const Case& c : cases) {
        Clock_Settings settings = c.settings;
        settings.Format = c.format;
        settings.Steady = c.steady;
        Start(settings);
        Wake(Start_Ms + c.wake_ms);
        const int64_t change = Next_Change_Ms(now_ms_) - Start_Ms;
        if (c.change_ms == 0) {  // the next minute of the fake real clock
            const int64_t next_minute = ((Real_Start_Ms + c.wake_ms) / 60000 + 1) * 60000 - Real_Start_Ms;
            EXPECT_EQ((next_minute + Tick_Ms - 1) / Tick_Ms * Tick_Ms, change) << c.name;
        } else {
            EXPECT_EQ(c.change_ms, change) << c.name;
        }
        const int64_t zero = Next_Zero_Ms(now_ms_);
        EXPECT_EQ(c.zero_ms < 0 ? Never_Ms : Start_Ms + c.zero_ms, zero) << c.name;
    }
}

}  // namespace
