// The count on the sign: its text in place of the time, the alert colour breathing at zero, p and r.
#include "frame/count_step.h"

#include <algorithm>

#include "dottext/dottext.h"
#include "mesh/mesh.h"

Count_State Shown_Count;
std::function<Count_Clocks()> Read_Count_Clocks = Real_Count_Clocks;
int32_t Plain_Sign_Colour = Red_Sign;
int32_t Alert_Sign_Colour = Amber_Sign;
std::function<void()> On_Count_Zero;

namespace {

bool Zero_Behind = false;  // the count was at or past zero on the last step

Count_Clocks Now() { return Read_Count_Clocks ? Read_Count_Clocks() : Real_Count_Clocks(); }

// colour with each component scaled by brightness (0 to 1), rounded to nearest.
int32_t Dimmed(int32_t colour, double brightness) {
    int32_t dimmed = 0;
    for (const int shift : {0, 8, 16}) {
        const int32_t component = Round_To_Int32(static_cast<double>(colour >> shift & 0xFF) * brightness);
        dimmed |= std::clamp(component, 0, 255) << shift;
    }
    return dimmed;
}

}  // namespace

void Start_Count_Step(Count_Kind kind, int64_t duration_ms, int64_t deadline_ms, std::optional<Count_Clocks> started) {
    const Count_Clocks start = started.value_or(Now());
    Shown_Count = Start_Count(kind, duration_ms, deadline_ms, start);
    Zero_Behind = Count_Done(Shown_Count, start);
}

void Reset_Count_Step() {
    Shown_Count = {};
    Read_Count_Clocks = Real_Count_Clocks;
    Alert_Sign_Colour = Amber_Sign;
    On_Count_Zero = {};
    Zero_Behind = false;
}

void Count_Step() {
    if (Shown_Count.Kind == Count_Kind::None) return;
    const Count_Clocks now = Now();
    const int64_t value = Count_Value(Shown_Count, now);
    Clock_Format = Count_Text(Shown_Count.Kind, value);  // no "%" in it: shown as it stands
    const bool done = Count_Done(Shown_Count, now);
    Sign_Colour = done ? Dimmed(Alert_Sign_Colour, Breath_Brightness(-value)) : Plain_Sign_Colour;
    if (done && !Zero_Behind && On_Count_Zero) On_Count_Zero();
    Zero_Behind = done;
}

bool Apply_Count_Key(const std::string& key) {
    if (Shown_Count.Kind == Count_Kind::None) return false;
    if (key == "p") {
        Toggle_Count_Pause(Shown_Count, Now());
        return true;
    }
    if (key == "r") {
        Restart_Count(Shown_Count, Now());  // a deadline stays as it is
        return true;
    }
    return false;
}

std::string Shown_Count_Text() { return Count_Text(Shown_Count.Kind, Count_Value(Shown_Count, Now())); }

std::string_view Shown_Count_State() { return Count_State_Name(Shown_Count, Now()); }
