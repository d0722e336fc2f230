// Frames sent to a real X server from the canvas's shared image (run under Xvfb).
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <dlfcn.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/shm.h>

#include "tests/test_surface.h"
#include "tests/window_frames.h"

namespace {


// Set where the X server has no MIT-SHM: frames then go through Qt's backing store;
// and where it has no Present extension: frames are copied to the window as they come.
const bool Shared = qgetenv("DOTCLOCK_TEST_NO_SHM").isEmpty();
const bool Paced = Shared && qgetenv("DOTCLOCK_TEST_NO_PRESENT").isEmpty();
const Onscreen::Route Expected_Route =
    Paced ? Onscreen::Route::X_Paced : Shared ? Onscreen::Route::X_Shared : Onscreen::Route::Qt_Paint;

// Whether this host lets a process make System V shared memory at all (some
// sandboxes do not); without it the window rightly keeps Qt's path.
bool Host_Shares_Memory() {
    const int id = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
    if (id < 0) return false;
    shmctl(id, IPC_RMID, nullptr);
    return true;
}

// System V segments this process made that are not marked for removal: each
// would outlive the process if it were killed now.
int Segments_That_Would_Stay() {
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line);  // the heading
    int count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        long key = 0, id = 0, size = 0, creator = 0;
        unsigned mode = 0;
        fields >> key >> id >> std::oct >> mode >> std::dec >> size >> creator;
        if (creator == ::getpid() && !(mode & SHM_DEST)) ++count;
    }
    return count;
}

// Set to take file memory away, as an older kernel would.
bool Refuse_File_Memory = false;
// The most segments that would stay, seen when the server was asked to attach memory.
int Worst_At_Attach = -1;
int Attaches = 0;

template <typename Function>
Function Real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The library's own attach request, noted first: how many segments would stay now.
template <typename Memory>
xcb_void_cookie_t Noted_Attach(const char* name, xcb_connection_t* connection, xcb_shm_seg_t segment,
                               Memory memory, uint8_t read_only) {
    Worst_At_Attach = std::max(Worst_At_Attach, Segments_That_Would_Stay());
    ++Attaches;
    using Attach = xcb_void_cookie_t (*)(xcb_connection_t*, xcb_shm_seg_t, Memory, uint8_t);
    return Real<Attach>(name)(connection, segment, memory, read_only);
}

}  // namespace

// Stand-ins for the library calls the window makes, to watch and steer them.
extern "C" int memfd_create(const char* name, unsigned int flags) noexcept {
    if (Refuse_File_Memory) {
        errno = ENOSYS;
        return -1;
    }
    static const auto real = Real<int (*)(const char*, unsigned int)>("memfd_create");
    return real(name, flags);
}

extern "C" xcb_void_cookie_t xcb_shm_attach_checked(xcb_connection_t* connection, xcb_shm_seg_t segment,
                                                    uint32_t memory_id, uint8_t read_only) {
    return Noted_Attach("xcb_shm_attach_checked", connection, segment, memory_id, read_only);
}

extern "C" xcb_void_cookie_t xcb_shm_attach_fd_checked(xcb_connection_t* connection, xcb_shm_seg_t segment,
                                                       int32_t file, uint8_t read_only) {
    return Noted_Attach("xcb_shm_attach_fd_checked", connection, segment, file, read_only);
}

namespace {

class XPresent : public testing::Test {
protected:
    void SetUp() override {
        if (Shared && !Host_Shares_Memory()) GTEST_SKIP() << "no System V shared memory on this host";
    }
};

// Every frame reaches the window whole, though only the changed bands were sent,
// straight from the memory the canvas draws into where the server can read it.
TEST_F(XPresent, FramesReachTheWindowFromSharedMemory) {
    Offset_Window window(160, 120, X_Dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.top));
    ASSERT_EQ(Expected_Route, window.surface->Frame_Route());
    for (int k = 0; k < 40; ++k) {
        window.Draw_Frame(k);
        ASSERT_EQ(window.surface->Canvas().Image(), window.On_Screen()) << "frame " << k;
    }
}

// Shapes far apart in the same rows make several spans in a band, all sent by one
// copy clipped to them: each frame still reaches the window whole.
TEST_F(XPresent, SpansApartInTheSameRowsReachTheWindow) {
    Offset_Window window(320, 120, X_Dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.top));
    ASSERT_EQ(Expected_Route, window.surface->Frame_Route());
    Surface::Attach(window.dialog, Surface_Control_Id, true);
    for (int k = 0; k < 24; ++k) {
        Surface::Clear(0);
        const auto y = static_cast<float>(10 + 3 * k);
        for (const float x : {4.0f + k, 110.0f + 2 * k, 290.0f - k}) {
            const Surface::Point triangle[] = {{x, y}, {x + 12, y + 3}, {x + 4, y + 14}};
            Surface::Polygon(triangle, 0x00FF00, 0x0000FF + 0x100 * k);
        }
        const auto below = static_cast<float>(100 - k);
        const Surface::Point corner[] = {{200, below}, {216, below}, {200, below + 9}};
        Surface::Polygon(corner, 0xFFFFFF, 0xFF0000);
        Surface::Redraw();
        ASSERT_EQ(window.surface->Canvas().Image(), window.On_Screen()) << "frame " << k;
    }
}

// A kill at any moment leaves no segment behind: when the server is asked to
// attach memory, none exists that is not already marked to go with the process;
// so also where there is no file memory to pass and a System V segment serves.
TEST_F(XPresent, NoSegmentOutlivesTheProcess) {
    for (const bool refused : {false, true}) {
        Refuse_File_Memory = refused;
        Worst_At_Attach = -1;
        Attaches = 0;
        {
            Offset_Window window(160, 120, X_Dialog);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.top));
            for (int k = 0; k < 4; ++k) window.Draw_Frame(k);
            EXPECT_EQ(Expected_Route, window.surface->Frame_Route());
        }
        Refuse_File_Memory = false;
        if (Shared) {
            EXPECT_EQ(1, Attaches);
            EXPECT_EQ(0, Worst_At_Attach) << (refused ? "System V segment" : "file memory");
        }
        EXPECT_EQ(0, Segments_That_Would_Stay());
    }
}

// Qt makes the window anew: frames go to the new one.
TEST_F(XPresent, AWindowMadeAnewShowsTheFrames) {
    Offset_Window window(160, 120, X_Dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.top));
    for (int k = 0; k < 3; ++k) window.Draw_Frame(k);
    const WId before = window.top.winId();
    window.top.hide();
    window.top.windowHandle()->destroy();
    window.top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.top));
    ASSERT_NE(before, window.top.winId());
    for (int k = 3; k < 10; ++k) {
        window.Draw_Frame(k);
        ASSERT_EQ(window.surface->Canvas().Image(), window.On_Screen()) << "frame " << k;
    }
    EXPECT_EQ(Expected_Route, window.surface->Frame_Route());
}

// Part of the window covered and uncovered again must show the last frame, not an
// older one Qt kept, though no frame is drawn after it.
TEST_F(XPresent, UncoveredPartsShowTheLastFrame) {
    Offset_Window window(160, 120, X_Dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.top));
    ASSERT_EQ(Expected_Route, window.surface->Frame_Route());
    for (int k = 0; k < 12; ++k) window.Draw_Frame(k);
    {
        QWidget cover;
        cover.setWindowFlags(Qt::FramelessWindowHint);
        cover.setGeometry(20, 20, 100, 80);
        cover.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
    }
    QElapsedTimer waited;
    waited.start();
    while (window.surface->Canvas().Image() != window.On_Screen() && waited.elapsed() < 10000) QTest::qWait(50);
    EXPECT_EQ(window.surface->Canvas().Image(), window.On_Screen());
}

}  // namespace
