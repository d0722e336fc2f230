// Frames sent to a real X server from the canvas's shared image (run under Xvfb).
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "tests/window_frames.h"

namespace {

constexpr Dialog_Handle X_Dialog = 4444;

// Set where the X server has no MIT-SHM: frames then go through Qt's backing store.
const bool Shared = qgetenv("DOTCLOCK_TEST_NO_SHM").isEmpty();

// Whether this host lets a process make System V shared memory at all (some
// sandboxes do not); without it the window rightly keeps Qt's path.
bool Host_Shares_Memory() {
    const int id = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
    if (id < 0) return false;
    shmctl(id, IPC_RMID, nullptr);
    return true;
}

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
    ASSERT_EQ(Shared, window.surface->Sends_Directly());
    for (int k = 0; k < 40; ++k) {
        window.Draw_Frame(k);
        ASSERT_EQ(window.surface->Image(), window.Shown()) << "frame " << k;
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
        ASSERT_EQ(window.surface->Image(), window.Shown()) << "frame " << k;
    }
    EXPECT_EQ(Shared, window.surface->Sends_Directly());
}

// Part of the window covered and uncovered again must show the last frame, not an
// older one Qt kept, though no frame is drawn after it.
TEST_F(XPresent, UncoveredPartsShowTheLastFrame) {
    Offset_Window window(160, 120, X_Dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.top));
    ASSERT_EQ(Shared, window.surface->Sends_Directly());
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
    while (window.surface->Image() != window.Shown() && waited.elapsed() < 10000) QTest::qWait(50);
    EXPECT_EQ(window.surface->Image(), window.Shown());
}

}  // namespace
