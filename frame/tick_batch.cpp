// The ticks due since the last wake, run one after another, and when the next wake is wanted.
#include "frame/tick_batch.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "dottext/dottext.h"
#include "frame/count_step.h"
#include "frame/frame_step.h"

std::function<int64_t()> Read_Wake_Clock = Steady_Clock_Ms;
int64_t Tick_Lag_Ms = 0;

namespace {

int64_t Start_Ms = 0;
int64_t Run = 0;  // ticks run since the start

// The text the sign shows at a moment lag before now (or -lag after): the banner
// and a count's text.
Glyph_Codes Shown_Text(int64_t lag) {
    const int64_t saved = std::exchange(Tick_Lag_Ms, lag);
    Glyph_Codes text = Compose_Banner();
    if (Shown_Count.Kind != Count_Kind::None) {
        text += u'\n';
        for (const char c : Shown_Count_Text()) text += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    Tick_Lag_Ms = saved;
    return text;
}

// Past zero, the sign's colour breathes from tick to tick.
bool Sign_Breathes() {
    if (Shown_Count.Kind == Count_Kind::None) return false;
    const Count_Clocks now = Read_Count_Clocks ? Read_Count_Clocks() : Real_Count_Clocks();
    return Count_Done(Shown_Count, now) && -Count_Value(Shown_Count, now) < Breathing_Ms;
}

}  // namespace

int64_t Steady_Clock_Ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// The clocks as read at this wake and the one before: a tick due between the two
// reads a moment between their readings, so a clock that stood still (or was set
// back) is read as it stood.
std::function<Count_Clocks()> Real_Clocks;
Count_Clocks Wake_Clocks, Last_Wake_Clocks;

void Read_Wake_Clocks() {
    if (!Real_Clocks) return;
    Last_Wake_Clocks = Wake_Clocks;
    Wake_Clocks = Real_Clocks();
}

int64_t Lagging(int64_t now, int64_t before) {
    if (Tick_Lag_Ms < 0) return now - Tick_Lag_Ms;
    return std::clamp(now - Tick_Lag_Ms, std::min(before, now), now);
}

Count_Clocks Tick_Clocks() {
    return {Lagging(Wake_Clocks.Boot_Ms, Last_Wake_Clocks.Boot_Ms), Lagging(Wake_Clocks.Real_Ms, Last_Wake_Clocks.Real_Ms)};
}

}  // namespace

void Read_Clocks_At_Tick_Times(std::function<Count_Clocks()> real_clocks) {
    Real_Clocks = std::move(real_clocks);
    Wake_Clocks = Last_Wake_Clocks = Real_Clocks();
    Read_Clock = [] { return Local_Time_At(Tick_Clocks().Real_Ms); };
    Read_Count_Clocks = [] { return Tick_Clocks(); };
}

void Start_Tick_Batches(int64_t start_ms) {
    Read_Wake_Clocks();
    Last_Wake_Clocks = Wake_Clocks;
    Start_Ms = start_ms;
    Run = 0;
    Tick_Lag_Ms = 0;
}

int64_t Ticks_Run() { return Run; }

int64_t Tick_Due_Ms(int64_t tick) { return Start_Ms + (tick - 1) * Tick_Ms; }

int32_t Run_Due_Ticks(Dialog_Handle dialog, int32_t control_id, int64_t now_ms, bool draw) {
    Read_Wake_Clocks();
    const int64_t due = now_ms < Start_Ms ? 0 : (now_ms - Start_Ms) / Tick_Ms + 1;
    if (due <= Run) {
        if (Run > 0 && draw) {
            Tick_Lag_Ms = now_ms - Tick_Due_Ms(Run);
            Clock_Catch_Up(dialog, control_id);
            Tick_Lag_Ms = 0;
        }
        return 0;
    }
    int32_t result = 0;
    // The first reads the key that came before it; no other finds one, as none comes meanwhile.
    Tick_Lag_Ms = now_ms - Tick_Due_Ms(Run + 1);
    result = Run + 1 == due && draw ? Clock_Step(dialog, control_id) : Clock_Step_Unshown(dialog, control_id);
    ++Run;
    if (result == 0 && due - Run > 1) {
        const int64_t first = Run + 1;
        Clock_Steps_Unshown(dialog, control_id, due - Run - 1,
                            [&](int64_t i) { Tick_Lag_Ms = now_ms - Tick_Due_Ms(first + i); });
        Run = due - 1;
    }
    if (result == 0 && Run < due) {
        Tick_Lag_Ms = now_ms - Tick_Due_Ms(due);
        result = draw ? Clock_Step(dialog, control_id) : Clock_Step_Unshown(dialog, control_id);
        Run = due;
    }
    Tick_Lag_Ms = 0;
    return result;
}

int64_t Next_Change_Ms(int64_t now_ms) {
    const int64_t next = Tick_Due_Ms(Run + 1);
    if (Run == 0 || Paused == 0 || Spin_Time == 0 || Sign_Breathes()) return next;
    // The text reads whole seconds: looked at a second apart from the last tick on,
    // the first second that shows another holds the tick it changes at.
    const int64_t last = Tick_Due_Ms(Run);
    const Glyph_Codes before = Shown_Text(now_ms - last);
    constexpr int64_t second = 1000, most_seconds = 60;
    for (int64_t ahead = last + second; ahead <= last + most_seconds * second; ahead += second) {
        if (Shown_Text(now_ms - ahead) == before) continue;
        int64_t same = ahead - second, other = ahead;  // both tick times
        while (other - same > Tick_Ms) {
            const int64_t middle = same + (other - same) / Tick_Ms / 2 * Tick_Ms;
            (Shown_Text(now_ms - middle) == before ? same : other) = middle;
        }
        return other;
    }
    return last + most_seconds * second;  // a format that shows neither seconds nor minutes: once a minute
}

int64_t Next_Zero_Ms(int64_t now_ms) {
    if (Shown_Count.Kind != Count_Kind::Countdown && Shown_Count.Kind != Count_Kind::Until) return Never_Ms;
    const Count_Clocks now = Read_Count_Clocks ? Read_Count_Clocks() : Real_Count_Clocks();
    if (Shown_Count.Paused || Count_Done(Shown_Count, now)) return Never_Ms;
    const int64_t left = std::max<int64_t>(Count_Value(Shown_Count, now), 0);
    // The first tick at or after that moment steps the count to zero.
    const int64_t at = now_ms + left;
    return at <= Start_Ms ? Start_Ms : Start_Ms + ((at - Start_Ms + Tick_Ms - 1) / Tick_Ms) * Tick_Ms;
}
