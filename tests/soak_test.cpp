// A long headless run with the floor on and keys now and then: memory stays flat.
// DOTCLOCK_SOAK_TICKS sets the length (default 10,000).
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "frame/frame_step.h"
#include "mesh/mesh.h"
#include "raster/canvas.h"
#include "render/render.h"
#include "surface/registry.h"
#include "tests/test_surface.h"

using namespace std::string_literals;

namespace {


long Resident_Bytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

long Soak_Ticks() {
    const char* text = std::getenv("DOTCLOCK_SOAK_TICKS");
    return text ? std::atol(text) : 10'000;
}

TEST(Soak, ResidentMemoryStaysFlat) {
    Start_Dot_Text();
    Start_Ticks();
    Quick_Mode = 0;  // the largest scene
    Raster::Canvas canvas(1920, 1080);
    Surface::Register(Test_Dialog, Surface_Control_Id, &canvas);

    // Keys now and then: zoom, turn, move, echo; pausing and the floor switch come in pairs.
    const std::string keys[] = {"+", "-", "y", "Z", "\0I"s, "\0M"s, "a", "\0;"s, " ", " ", "e", "E"};
    const long ticks = Soak_Ticks();
    long resident_at_1000 = 0;
    for (long tick = 1; tick <= ticks; ++tick) {
        Read_Clock = [tick] {  // the clock runs 100 ticks a second
            const long seconds = tick / 100;
            return Clock_Time{static_cast<int>(seconds / 3600 % 24), static_cast<int>(seconds / 60 % 60),
                              static_cast<int>(seconds % 60)};
        };
        if (tick % 97 == 0) canvas.Put_Key(keys[(tick / 97) % std::size(keys)]);
        ASSERT_EQ(0, Clock_Step(Test_Dialog, Surface_Control_Id));
        if (tick == 1000) resident_at_1000 = Resident_Bytes();
    }
    const long growth = Resident_Bytes() - resident_at_1000;
    std::printf("ticks=%ld resident_after_1000=%ld bytes growth_after=%ld bytes\n", ticks,
                resident_at_1000, growth);
    Read_Clock = Real_Local_Time;
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory in quarantine, so resident size says nothing here.
    GTEST_SKIP() << "memory is judged in the build without sanitizers";
#endif
    EXPECT_LT(growth, 1 << 20);
}

}  // namespace
