// The clock's dialog: its start-up, the tick timer and the ways it ends.
#include "app/dialog.h"

#include <cstdio>
#include <cstdlib>

#include "frame/frame_step.h"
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

int32_t Dialog_Callback(Dialog_Handle dialog, uint32_t message, uintptr_t first, intptr_t) {
    switch (message) {
    case WM_INITDIALOG:
        Start_Ticks();  // before the timer, so no tick finds the dot raster missing
        Timer_Id = Host::SetTimer(dialog, Tick_Timer_Id, Tick_Period_Ms);
        break;
    case WM_TIMER:
        if (first == static_cast<uintptr_t>(Tick_Timer_Id) &&
            Clock_Step(dialog, Surface_Control_Id) != 0)
            Host::EndDialog(dialog, 0);
        break;
    case WM_PAINT:
        Clock_Catch_Up(dialog, Surface_Control_Id);
        break;
    case WM_DESTROY:
        if (Timer_Id != 0) Host::KillTimer(dialog, Timer_Id);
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
    for (const std::string& note : Clock_Text_Notes(Spelled(*Find_Option(Program::Clock, "format"))))
        std::fprintf(stderr, "dotclock: %s\n", Printable(note).c_str());
    Host::ShowModal(Dialog, Dialog_Callback);
    return 0;
}
