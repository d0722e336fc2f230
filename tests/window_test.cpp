// Frames on screen: the widget's keys and clicks, its fitted picture on screens of
// any scale, word copies into the backing store, every frame reaching the window.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "raster/canvas.h"
#include "raster/fit.h"
#include "window/direct_copy.h"
#include "window/layer_presenter.h"
#include "window/widget.h"
#include "tests/test_surface.h"
#include "tests/window_frames.h"

using namespace std::string_literals;

namespace {


// A source of distinct opaque pixels, so a misplaced word shows.
QImage Numbered_Image(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x + y) % 256));
    return image;
}

// Word copies must leave exactly the pixels drawImage leaves, wherever they are
// taken, and say where they cannot be taken.
TEST(DirectCopy, CopiesAsDrawImageDoes) {
    struct Case {
        const char* name;
        QImage::Format format;
        QTransform transform;
        QRegion system_clip;
        QRect source_rect;
        QPoint at;
        bool words;  // the word copy is taken
        bool see_through = false;  // the source premultiplied, every other pixel transparent
        QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    };
    const QRegion bands = QRegion(0, 0, 30, 4) + QRegion(5, 4, 12, 4) + QRegion(20, 8, 10, 4);
    const Case cases[] = {
        {"plain", QImage::Format_RGB32, {}, {}, QRect(2, 3, 10, 6), QPoint(4, 5), true},
        {"premultiplied target", QImage::Format_ARGB32_Premultiplied, {}, {}, QRect(0, 0, 8, 8), QPoint(1, 1), true},
        {"clipped to bands", QImage::Format_RGB32, {}, bands, QRect(0, 0, 30, 12), QPoint(0, 0), true},
        {"shifted", QImage::Format_RGB32, QTransform::fromTranslate(3, 2), bands, QRect(1, 1, 20, 9), QPoint(0, 0),
         true},
        {"partly outside both", QImage::Format_RGB32, {}, {}, QRect(-5, -4, 40, 30), QPoint(20, 16), true},
        {"wholly outside", QImage::Format_RGB32, {}, {}, QRect(0, 0, 5, 5), QPoint(100, 0), true},
        {"half-pixel shift", QImage::Format_RGB32, QTransform::fromTranslate(0.5, 0), {}, QRect(0, 0, 8, 8),
         QPoint(2, 2), false},
        {"scaled", QImage::Format_RGB32, QTransform::fromScale(2, 2), {}, QRect(0, 0, 8, 8), QPoint(1, 1), false},
        {"24-bit target", QImage::Format_RGB888, {}, {}, QRect(0, 0, 8, 8), QPoint(1, 1), false},
        {"opaque, replacing", QImage::Format_RGB32, {}, bands, QRect(0, 0, 30, 12), QPoint(0, 0), true, false,
         QPainter::CompositionMode_Source},
        {"see-through, replacing", QImage::Format_ARGB32_Premultiplied, {}, bands, QRect(0, 0, 30, 12), QPoint(0, 0),
         true, true, QPainter::CompositionMode_Source},
        {"see-through over", QImage::Format_ARGB32_Premultiplied, {}, {}, QRect(0, 0, 8, 8), QPoint(1, 1), false, true},
        {"see-through onto opaque", QImage::Format_RGB32, {}, {}, QRect(0, 0, 8, 8), QPoint(1, 1), false, true,
         QPainter::CompositionMode_Source},
    };
    const QImage opaque = Numbered_Image(32, 24);
    QImage see_through = opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < see_through.height(); ++y)
        for (int x = (y & 1); x < see_through.width(); x += 2) see_through.setPixel(x, y, 0);
    for (const Case& c : cases) {
        const QImage& source = c.see_through ? see_through : opaque;
        const auto draw = [&](bool words) {
            QImage target(36, 28, c.format);
            target.fill(Qt::blue);
            if (!c.system_clip.isEmpty()) target.paintEngine()->setSystemClip(c.system_clip);
            QPainter painter(&target);
            painter.setTransform(c.transform);
            painter.setCompositionMode(c.mode);
            if (words)
                EXPECT_EQ(c.words, Onscreen::Copy_Words(painter, source, c.source_rect, c.at)) << c.name;
            else
                painter.drawImage(QRectF(QRect(c.at, c.source_rect.size())), source, QRectF(c.source_rect));
            painter.end();
            return target;
        };
        const QImage copied = draw(true);
        if (!c.words) continue;  // nothing drawn: the caller draws instead
        EXPECT_EQ(draw(false), copied) << c.name;
    }
}

// A window that shows moving frames, placed below another widget so its pixels
// lie at an offset in the window: after every frame the window system's copy holds
// exactly the frame, though only the changed bands were sent and text left
// standing was not sent again.
TEST(WindowPresent, EveryFrameReachesTheWindowWhole) {
    Offset_Window window(120, 100, Window_Dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.top));
    for (int k = 0; k < 30; ++k) {
        window.Draw_Frame(k);
        ASSERT_EQ(window.surface->Canvas().Image(), window.On_Screen()) << "frame " << k;
    }
}

class KeyTest : public testing::Test {
protected:
    void SetUp() override {
        Draw_On(widget);
    }
    std::string Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(&widget, key, modifiers);
        return Surface::ReadKey();
    }
    Onscreen::Surface_Widget widget{nullptr, 16, 16, 96};
};

TEST_F(KeyTest, KeysGiveTheirTexts) {
    struct Case {
        std::string expected;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"a", Qt::Key_A, Qt::NoModifier},
        {" ", Qt::Key_Space, Qt::NoModifier},
        {"\x1B", Qt::Key_Escape, Qt::NoModifier},
        {"\r", Qt::Key_Return, Qt::NoModifier},
        {"\r", Qt::Key_Enter, Qt::KeypadModifier},
        {"\b", Qt::Key_Backspace, Qt::NoModifier},
        {"\0G"s, Qt::Key_Home, Qt::NoModifier},
        {"\0H"s, Qt::Key_Up, Qt::NoModifier},
        {"\0I"s, Qt::Key_PageUp, Qt::NoModifier},
        {"\0K"s, Qt::Key_Left, Qt::NoModifier},
        {"\0M"s, Qt::Key_Right, Qt::NoModifier},
        {"\0O"s, Qt::Key_End, Qt::NoModifier},
        {"\0P"s, Qt::Key_Down, Qt::NoModifier},
        {"\0Q"s, Qt::Key_PageDown, Qt::NoModifier},
        {"\0R"s, Qt::Key_Insert, Qt::NoModifier},
        {"\0S"s, Qt::Key_Delete, Qt::NoModifier},
        {"\0;"s, Qt::Key_F1, Qt::NoModifier},
        {"\0D"s, Qt::Key_F10, Qt::NoModifier},
        {"\0W"s, Qt::Key_F11, Qt::NoModifier},
        {"\0X"s, Qt::Key_F12, Qt::NoModifier},
        {"\0G"s, Qt::Key_Home, Qt::KeypadModifier},  // keypad 7 with Num Lock off
        {"", Qt::Key_Tab, Qt::NoModifier},
        {"", Qt::Key_Shift, Qt::ShiftModifier},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, Press(c.key, c.modifiers)) << c.key;
}

// A layer surface's keys come as evdev codes, read on a US keyboard: the same
// texts as Qt's keys give, each row's ends included; codes of no key give "".
TEST(LayerKeys, EvdevCodesGiveTheKeyTextsQtKeysGive) {
    const std::pair<uint32_t, std::string> cases[] = {
        {1, "\x1B"}, {28, "\r"}, {96, "\r"}, {14, "\b"}, {57, " "},
        {102, "\0G"s}, {103, "\0H"s}, {104, "\0I"s}, {105, "\0K"s}, {106, "\0M"s}, {107, "\0O"s},
        {108, "\0P"s}, {109, "\0Q"s}, {110, "\0R"s}, {111, "\0S"s}, {59, "\0;"s}, {68, "\0D"s},
        {87, "\0W"s}, {88, "\0X"s},
        {2, "1"}, {11, "0"}, {13, "="}, {16, "q"}, {27, "]"}, {30, "a"}, {38, "l"}, {41, "`"},
        {43, "\\"}, {44, "z"}, {53, "/"}, {18, "e"}, {21, "y"},
        {0, ""}, {15, ""}, {29, ""}, {42, ""}, {54, ""}, {0xFFFFFFFF, ""},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(text, Onscreen::Layer_Presenter::Key_Text_Of_Code(code)) << code;
}

// Off Wayland there is no layer: the widget says why and keeps its own presenter.
TEST(LayerKeys, NoLayerOffWayland) {
    Onscreen::Surface_Widget widget{nullptr, 64, 36, 96};
    std::string why;
    EXPECT_FALSE(widget.Put_On_Layer(Onscreen::Layer_Place{}, {}, why));
    EXPECT_EQ("not on Wayland", why);
    EXPECT_FALSE(widget.On_Layer());
    EXPECT_EQ(Onscreen::Route::Qt_Paint, widget.Frame_Route());
}

TEST_F(KeyTest, CharacterKeysUseTheirTypedText) {
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, "+");
    QCoreApplication::sendEvent(&widget, &plus);
    EXPECT_EQ("+", Surface::ReadKey());
    QKeyEvent u_grave(QEvent::KeyPress, Qt::Key_Ugrave, Qt::NoModifier, QString::fromUtf16(u"ù"));
    QCoreApplication::sendEvent(&widget, &u_grave);
    EXPECT_EQ("\xF9", Surface::ReadKey());
}

TEST_F(KeyTest, NewestKeyWinsAndReadingEmptiesTheSlot) {
    QTest::keyClick(&widget, Qt::Key_A);
    QTest::keyClick(&widget, Qt::Key_B);
    EXPECT_EQ("b", Surface::ReadKey());
    EXPECT_EQ("", Surface::ReadKey());
}

TEST_F(KeyTest, TabDoesNotReplaceAPendingKey) {
    QTest::keyClick(&widget, Qt::Key_A);
    QTest::keyClick(&widget, Qt::Key_Tab);
    EXPECT_EQ("a", Surface::ReadKey());
}

TEST_F(KeyTest, LeftClickCallsOnClickOnly) {
    int clicks = 0;
    widget.On_Click = [&clicks] { ++clicks; };
    QTest::mouseClick(&widget, Qt::RightButton);
    EXPECT_EQ(0, clicks);
    QTest::mouseClick(&widget, Qt::LeftButton);
    EXPECT_EQ(1, clicks);
}

TEST_F(KeyTest, WithoutInputKeysAndClicksAreLeftAlone) {
    int clicks = 0;
    widget.On_Click = [&clicks] { ++clicks; };
    widget.Set_Input(false);
    QTest::keyClick(&widget, Qt::Key_A);
    QTest::mouseClick(&widget, Qt::LeftButton);
    EXPECT_EQ("", Surface::ReadKey());
    EXPECT_EQ(0, clicks);
    EXPECT_EQ(Qt::NoFocus, widget.focusPolicy());
}

TEST_F(KeyTest, IdlePointerHidesAndMotionShowsIt) {
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    widget.Hide_Idle_Pointer(50);
    QTRY_COMPARE_WITH_TIMEOUT(widget.cursor().shape(), Qt::BlankCursor, 10000);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
    EXPECT_EQ(Qt::ArrowCursor, widget.cursor().shape());
    QTRY_COMPARE_WITH_TIMEOUT(widget.cursor().shape(), Qt::BlankCursor, 10000);  // idle again
}


// A fitted window shows the picture scaled between black bars, and draws it afresh
// at the new scale when it is resized.
TEST(WindowFit, FittedWidgetShowsThePictureBetweenBars) {
    Onscreen::Surface_Widget widget(nullptr, 16, 16, 96);
    widget.resize(400, 300);
    widget.Fit(200, 100);  // 2:1 in 4:3: 400x200 between bars of 50 rows
    Surface::Register(Test_Dialog, Surface_Control_Id, &widget);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    for (const QSize size : {QSize(400, 300), QSize(300, 300)}) {
        widget.resize(size);
        EXPECT_FALSE(widget.Keeps_Frame());  // a new scale: the image is blank
        Surface::Attach(Test_Dialog, Surface_Control_Id, true);
        Surface::Clear(White);
        const Surface::Point square[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};  // the left half
        Surface::Polygon(square, Red, Red);
        Surface::Redraw();
        EXPECT_TRUE(widget.Keeps_Frame());
        const QImage shown = widget.grab().toImage();
        const int bar = (size.height() - size.width() / 2) / 2;
        EXPECT_EQ(qRgb(0, 0, 0), shown.pixel(size.width() / 2, bar - 1)) << size.width();
        EXPECT_EQ(qRgb(255, 0, 0), shown.pixel(size.width() / 4, bar + 2)) << size.width();
        EXPECT_EQ(qRgb(255, 255, 255), shown.pixel(size.width() * 3 / 4, size.height() / 2)) << size.width();
        EXPECT_EQ(qRgb(0, 0, 0), shown.pixel(size.width() / 2, size.height() - bar)) << size.width();
    }
}

// A widget shaped to its window grows the fitted picture to the window's shape and
// says its size; so drawn, the picture's far corner is the window's, with no bars.
// Unshaped again, it is the plain fitted picture between bars.
TEST(WindowFit, ShapedWidgetGrowsThePictureToItsShape) {
    Onscreen::Surface_Widget widget(nullptr, 16, 16, 96);
    widget.resize(400, 300);
    widget.Fit(200, 100);
    widget.Shape_To_Window(true);
    Surface::Register(Test_Dialog, Surface_Control_Id, &widget);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    struct Case {
        QSize window;
        bool shaped;
        QSize picture;  // what Shaped_Picture says; 0 x 0: the standard picture
    };
    const Case cases[] = {{{400, 300}, true, {200, 150}}, {{400, 100}, true, {400, 100}},
                          {{100, 300}, true, {200, 600}}, {{400, 300}, false, {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.window.width()) + "x" + std::to_string(c.window.height()));
        widget.Shape_To_Window(c.shaped);
        widget.resize(c.window);
        const Surface::Picture_Size picture = Surface::Shaped_Picture(Test_Dialog, Surface_Control_Id);
        EXPECT_EQ(c.picture, QSize(picture.Width, picture.Height));
        Surface::Attach(Test_Dialog, Surface_Control_Id, true);
        Surface::Clear(White);
        const float right = c.shaped ? static_cast<float>(c.picture.width()) : 200;
        const float bottom = c.shaped ? static_cast<float>(c.picture.height()) : 100;
        const Surface::Point corner[] = {{right - 20, bottom - 20}, {right, bottom - 20}, {right, bottom}, {right - 20, bottom}};
        Surface::Polygon(corner, Red, Red);
        Surface::Redraw();
        const QImage shown = widget.grab().toImage();
        EXPECT_EQ(c.shaped ? qRgb(255, 0, 0) : qRgb(0, 0, 0), shown.pixel(c.window.width() - 2, c.window.height() - 2));
        EXPECT_EQ(qRgb(255, 255, 255), shown.pixel(c.window.width() / 2, c.window.height() / 2));
    }
}

// The frame cap shuts the window's frame gate, not its view: a capped window stays
// seen while it takes no frame, and takes one again when the cap lets it.
TEST(WindowGate, ACappedWindowIsSeenWhileItTakesNoFrame) {
    Onscreen::Surface_Widget widget(nullptr, 16, 16, 96);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    widget.Cap_Frames(1);
    ASSERT_TRUE(widget.Seen());
    ASSERT_TRUE(widget.Takes_Frame());
    Draw_On(widget, Window_Dialog);
    Surface::Clear(Red);
    Surface::Redraw();
    EXPECT_TRUE(widget.Seen());
    EXPECT_FALSE(Surface::Takes_Frame(Window_Dialog, Surface_Control_Id));
    EXPECT_TRUE(QTest::qWaitFor([&] { return widget.Takes_Frame(); }, 5000));  // a second on
    EXPECT_TRUE(widget.Seen());
}

// Moved to a screen of another scale, a fitted window draws at that screen's
// resolution at once, though its logical size stays (no resize comes).
TEST(WindowFit, FittedWidgetFollowsTheScreensScale) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(2, screens.size()) << "the test platform has two screens (tests/fixtures/offscreen-two-screens.json)";
    Onscreen::Surface_Widget widget(nullptr, 16, 16, 96);
    widget.resize(400, 300);
    widget.Fit(200, 100);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    struct Case {
        int screen;
        double ratio;
        QSize image;  // 2:1 in 4:3, at the screen's device pixels
    };
    const Case cases[] = {{0, 1, {400, 200}}, {1, 2, {800, 400}}, {0, 1, {400, 200}}};
    for (const Case& c : cases) {
        widget.setScreen(screens[c.screen]);
        QCoreApplication::processEvents();
        ASSERT_EQ(c.ratio, widget.devicePixelRatioF()) << "screen " << c.screen;
        EXPECT_EQ(c.image, widget.Canvas().Image().size()) << "screen " << c.screen;
        EXPECT_EQ(QSize(400, 300), widget.size());
    }
}

}  // namespace
