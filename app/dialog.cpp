// The clock's dialog: its start-up, the tick timer and the ways it ends.
#include "app/dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "frame/frame_step.h"
#include "frame/tick_batch.h"
#include "app/host.h"
#include "dottext/dottext.h"
#include "settings/options.h"
#include "text/printable.h"

Dialog_Handle Dialog = 0;
int32_t Timer_Id = 0;

namespace {

// The dialog asks for a borderless pop-up over the screen whose surface reports
// clicks; the Host takes these words and Qt decides: the window's kind follows
// the placement, and so does whether clicks reach the callback.
constexpr uint32_t Dialog_Style = 0x81000800;  // pop-up, maximised, centred
constexpr uint32_t Surface_Style = 0x100;      // notify
constexpr int32_t Pixel_Units = 0;
constexpr size_t Room_To_Show = 8u << 20;

}  // namespace

namespace {

// The ticks still to run at their own pace after a key came: the one that reads
// it, and the next, which shows what it did to the count.
int64_t Key_Ticks = 0;

// The surface asked for a frame (shown again, uncovered, exposed) before it could
// take one: the next wake comes once it can, whether or not the picture changes.
bool Frame_Wanted = false;

// When the clock is next to wake: at the next change of the picture, once the
// surface takes a frame; while nothing is seen, only for a count's zero (and now
// and then, in case the word that it is seen again never comes).
void Plan_Wake(Dialog_Handle dialog, int64_t now_ms) {
    constexpr int64_t Unseen_Look_Ms = 10'000;
    const int64_t next_tick = Tick_Due_Ms(Ticks_Run() + 1);
    int64_t at = std::min(Next_Zero_Ms(now_ms), now_ms + Unseen_Look_Ms);
    if (Surface::Seen(dialog, Surface_Control_Id)) {
        const int64_t change = Frame_Wanted ? now_ms : Key_Ticks > 0 ? next_tick : Next_Change_Ms(now_ms);
        // Asked, a surface waiting for its compositor notes that a frame is wanted.
        if (change <= next_tick) Surface::Takes_Frame(dialog, Surface_Control_Id);
        at = std::min(at, std::max(change, Surface::Next_Frame_Ms(dialog, Surface_Control_Id)));
    }
    Timer_Id = Host::Wake_At(dialog, Tick_Timer_Id, at);
}

// The ticks due now, the last drawn where draw; false when one read Escape and the dialog ended.
bool Run_Ticks(Dialog_Handle dialog, bool draw) {
    const int64_t now = Read_Wake_Clock();
    // A frame wanted is given once the surface could take it at this wake.
    const bool taking = draw && Surface::Next_Frame_Ms(dialog, Surface_Control_Id) <= now;
    const int64_t before = Ticks_Run();
    if (Run_Due_Ticks(dialog, Surface_Control_Id, now, draw) != 0) {
        Host::EndDialog(dialog, 0);
        return false;
    }
    Key_Ticks = std::max<int64_t>(0, Key_Ticks - (Ticks_Run() - before));
    if (taking) Frame_Wanted = false;
    Plan_Wake(dialog, now);
    return true;
}

}  // namespace

int32_t Dialog_Callback(Dialog_Handle dialog, uint32_t message, uintptr_t first, intptr_t) {
    switch (message) {
    case WM_INITDIALOG:
        Start_Ticks();  // before the first tick, so none finds the dot raster missing
        Start_Tick_Batches(Read_Wake_Clock());
        Key_Ticks = 0;
        Frame_Wanted = false;
        Timer_Id = Host::Wake_At(dialog, Tick_Timer_Id, Tick_Due_Ms(1));
        break;
    case WM_TIMER:
        if (first == static_cast<uintptr_t>(Tick_Timer_Id)) Run_Ticks(dialog, true);
        break;
    case WM_PAINT:  // under --screen all, once every window seen takes the frame: one wake draws it on all
        if (Timer_Id == 0) break;
        if (const int64_t now = Read_Wake_Clock(); Surface::Next_Frame_Ms(dialog, Surface_Control_Id) > now) {
            Frame_Wanted = true;
            Plan_Wake(dialog, now);
        } else {
            Run_Ticks(dialog, true);
        }
        break;
    case WM_KEYDOWN:  // the ticks before the key run as they would have; the next one reads it
        if (Timer_Id != 0 && Run_Ticks(dialog, false)) {
            Key_Ticks = 2;
            Timer_Id = Host::Wake_At(dialog, Tick_Timer_Id, Tick_Due_Ms(Ticks_Run() + 1));
        }
        break;
    case WM_DESTROY:
        if (Timer_Id != 0) Host::KillTimer(dialog, Timer_Id);
        Timer_Id = 0;
        break;
    case WM_COMMAND: {
        const auto id = static_cast<int32_t>(first & 0xFFFF);  // the high half is the notification code
        if (id == Surface_Control_Id || id == IDCANCEL) Host::EndDialog(dialog, 0);
        break;
    }
    default:
        break;
    }
    return 0;
}

int Run_Clock() {
    int32_t width = 0, height = 0;
    Host::Dialog_Size(width, height);
    Dialog = Host::NewDialog(Pixel_Units, 0, "", Default_Position, Default_Position, width, height,
                             Dialog_Style, 0);
    if (!Host::AddSurface(Dialog, Surface_Control_Id, "", 0, 0, width, height, Surface_Style, 0)) {
        std::fprintf(stderr, "dotclock: cannot allocate the %dx%d drawing surface (out of memory)\n", width,
                     height);
        return 1;
    }
    // Qt leaves some allocations of the first show unchecked (the window icon's
    // pixels, on X11) and would crash without room for them: the clock says so instead.
    void* volatile room = std::malloc(Room_To_Show);
    if (!room) {
        std::fputs("dotclock: out of memory\n", stderr);
        return 1;
    }
    std::free(room);
    Start_Dot_Text();
    Read_Clocks_At_Tick_Times();
    for (const std::string& note : Clock_Text_Notes(Spelled(*Find_Option(Program::Clock, "format"))))
        std::fprintf(stderr, "dotclock: %s\n", Printable(note).c_str());
    Host::ShowModal(Dialog, Dialog_Callback);
    return 0;
}
