// The drawing surface: polygon pixels, text placement, presenting, and key texts.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

#include "raster/canvas.h"
#include "raster/fit.h"
#include "raster/windows_1252.h"
#include "surface/printable.h"
#include "surface/registry.h"
#include "window/widget.h"
#include "tests/test_surface.h"

using namespace std::string_literals;

namespace {

constexpr int32_t Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, White = 0xFFFFFF;

class SurfaceTest : public testing::Test {
protected:
    void SetUp() override {
        Draw_On(canvas);
        Surface::Clear(0);
    }

    // 0x00BBGGRR of the drawn (not yet presented) pixel.
    int32_t Pixel(int x, int y) {
        const QRgb rgb = canvas.Image().pixel(x, y);
        return qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16;
    }

    int Count(int32_t colour) {
        int count = 0;
        for (int y = 0; y < canvas.Image().height(); ++y)
            for (int x = 0; x < canvas.Image().width(); ++x) count += Pixel(x, y) == colour;
        return count;
    }

    void Draw(std::initializer_list<Surface::Point> points, int32_t outline, int32_t fill) {
        Surface::Polygon(std::span(points.begin(), points.size()), outline, fill);
    }

    Raster::Canvas canvas{40, 30};
};

TEST_F(SurfaceTest, PolygonFillsInsideAndOutlinesEdgesOnly) {
    Draw({{5, 5}, {20, 5}, {20, 20}, {5, 20}}, Red, Green);
    EXPECT_EQ(Green, Pixel(12, 12));
    EXPECT_EQ(Red, Pixel(5, 12));   // left edge
    EXPECT_EQ(Red, Pixel(12, 5));   // top edge
    EXPECT_EQ(Red, Pixel(20, 12));  // right edge
    EXPECT_EQ(Red, Pixel(12, 20));  // bottom edge
    EXPECT_EQ(0, Pixel(4, 12));
    EXPECT_EQ(0, Pixel(21, 12));
    EXPECT_EQ(0, Pixel(12, 21));
    EXPECT_EQ(16 * 16, Count(Red) + Count(Green));  // 5..20 inclusive both ways
}

TEST_F(SurfaceTest, SelfIntersectingStarFillsItsCentreByNonZeroWinding) {
    // A pentagram: the centre pentagon is wound twice, which even-odd would leave empty.
    Draw({{20, 2}, {31, 27}, {4, 11}, {36, 11}, {9, 27}}, Red, Green);
    EXPECT_EQ(Green, Pixel(20, 15));
}

TEST_F(SurfaceTest, LaterPolygonCoversEarlierOne) {
    Draw({{0, 0}, {30, 0}, {30, 25}, {0, 25}}, Blue, Blue);
    Draw({{10, 10}, {20, 10}, {20, 20}, {10, 20}}, White, Green);
    EXPECT_EQ(Green, Pixel(15, 15));
    EXPECT_EQ(White, Pixel(10, 15));
    EXPECT_EQ(Blue, Pixel(25, 15));
}

TEST_F(SurfaceTest, PointCountsOutsideTwoTo1024DrawNothing) {
    Draw({{5, 5}}, Red, Red);
    EXPECT_EQ(0, Count(Red));
    std::vector<Surface::Point> many(1025, Surface::Point{10, 10});
    many[1] = {30, 10};
    many[2] = {30, 25};
    Surface::Polygon(many, Red, Red);
    EXPECT_EQ(0, Count(Red));
    many.resize(1024);
    Surface::Polygon(many, Red, Red);
    EXPECT_GT(Count(Red), 0);
}

TEST_F(SurfaceTest, TwoPointsDrawALine) {
    Draw({{2, 3}, {12, 3}}, Red, Green);
    EXPECT_EQ(Red, Pixel(7, 3));
    EXPECT_EQ(0, Pixel(7, 4));
}

TEST_F(SurfaceTest, CoordinatesRoundToNearestPixelTiesToEven) {
    // 4.5 rounds to 4 and 5.5 to 6: the square spans 4..6 after rounding.
    Draw({{4.5f, 4.5f}, {5.5f, 4.5f}, {5.5f, 5.5f}, {4.5f, 5.5f}}, Red, Red);
    EXPECT_EQ(Red, Pixel(4, 4));
    EXPECT_EQ(Red, Pixel(6, 6));
    EXPECT_EQ(0, Pixel(7, 7));
    EXPECT_EQ(0, Pixel(3, 3));
}

TEST_F(SurfaceTest, NonFiniteOrHugeCoordinatesAreSafe) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Draw({{0, 0}, {nan, 5}, {10, 10}}, Red, Red);
    Draw({{0, 0}, {inf, 5}, {10, 10}}, Red, Red);
    Draw({{-inf, -inf}, {inf, 5}, {10, inf}}, Red, Red);
    EXPECT_EQ(0, Count(Red));  // no defined shape: skipped

    // A triangle far larger than the image is clipped, and still covers it.
    Draw({{-1e30f, -1e30f}, {1e30f, -1e30f}, {0, 1e30f}}, Green, Green);
    EXPECT_EQ(40 * 30, Count(Green));
    // Entirely off-screen: nothing.
    Surface::Clear(0);
    Draw({{1e30f, 1e30f}, {2e30f, 1e30f}, {2e30f, 2e30f}}, Red, Red);
    EXPECT_EQ(0, Count(Red));
}

TEST_F(SurfaceTest, DrawingReachesThePresentedImageOnlyOnRedraw) {
    Surface::Clear(Blue);
    EXPECT_NE(canvas.Image().pixel(0, 0), canvas.Presented().pixel(0, 0));
    const int redraws = canvas.Redraw_Count();
    Surface::Redraw();
    EXPECT_EQ(redraws + 1, canvas.Redraw_Count());
    EXPECT_EQ(canvas.Image(), canvas.Presented());
    Surface::Clear(Red);  // the presented image keeps the frame it was given
    EXPECT_EQ(qRgb(0, 0, 255), canvas.Presented().pixel(0, 0));
}

TEST_F(SurfaceTest, PrintDrawsLineByLineFromTheLeft) {
    Raster::Canvas tall(200, 100);
    Draw_On(tall);
    Surface::Clear(0);
    Surface::SetFont("courier new", 12);  // 16 pixels at 96 dots per inch
    Surface::SetColor(Green, Surface::Transparent);
    Surface::SetPos(50, 0);
    Surface::Print("XXXX");
    Surface::Print("");     // an empty line only moves down
    Surface::Print("XXXX");  // third line, back at x = 0

    const QImage& image = tall.Image();
    int first_row = image.height(), last_row = -1, first_column = image.width();
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGreen(image.pixel(x, y)) > 128) {
                first_row = std::min(first_row, y);
                last_row = std::max(last_row, y);
                first_column = std::min(first_column, x);
            }
    ASSERT_GE(last_row, 0);
    EXPECT_LT(first_column, 10);  // the third line starts at x = 0
    const QFont font("courier new");
    QFont sized = font;
    sized.setPixelSize(16);
    const QFontMetrics metrics(sized);
    const int line = metrics.height() + std::max(0, metrics.leading());
    EXPECT_LT(first_row, line);           // first line within the first text line
    EXPECT_GE(last_row, 2 * line);        // third line two line heights down
    EXPECT_LT(last_row, 3 * line);
    // Nothing in the empty second line's band apart from descenders of the first.
    for (int x = 0; x < image.width(); ++x) EXPECT_EQ(0, qGreen(image.pixel(x, line + line / 2)));
    Surface::Register(Test_Dialog, Surface_Control_Id, &canvas);
}

TEST_F(SurfaceTest, OpaqueTextBackgroundFillsBehindText) {
    Surface::SetFont("courier new", 12);
    Surface::SetColor(Green, Blue);
    Surface::SetPos(0, 0);
    Surface::Print("  ");
    EXPECT_EQ(Blue, Pixel(2, 5));
}

TEST(Windows1252, BytesBecomeTheirCharacters) {
    EXPECT_EQ(QString::fromUtf16(u"ù"), Raster::From_Windows_1252("\xF9"));
    EXPECT_EQ(QString::fromUtf16(u"€‚ƒ"), Raster::From_Windows_1252("\x80\x82\x83"));
    EXPECT_EQ(QString::fromUtf16(u"A z"), Raster::From_Windows_1252("A z"));
    EXPECT_EQ(0xF9, Raster::To_Windows_1252(u'ù'));
    EXPECT_EQ(0x80, Raster::To_Windows_1252(u'€'));
    EXPECT_EQ(-1, Raster::To_Windows_1252(u'\u4E2D'));
}

TEST(SurfaceAttach, UnknownSurfaceDrawsNothingAndReadsNoKey) {
    Raster::Canvas canvas(8, 8);
    canvas.Put_Key("a");
    Surface::Attach(1, 1, true);  // nothing registered there
    Surface::Clear(Red);
    Surface::Redraw();
    EXPECT_EQ("", Surface::ReadKey());
    EXPECT_EQ(qRgb(0, 0, 0), canvas.Image().pixel(0, 0));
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

}  // namespace

namespace {

// At device pixel ratio 2 every logical pixel is 2x2 image pixels: the same
// picture with twice the pixels each way, polygons and text drawn at full size.
TEST(SurfaceHighDpi, ImageHasTwiceThePixelsAndTheSamePicture) {
    Raster::Canvas single(60, 40, 96, 1.0);
    Raster::Canvas twice(60, 40, 96, 2.0);
    EXPECT_EQ(QSize(120, 80), twice.Image().size());
    for (Raster::Canvas* canvas : {&single, &twice}) {
        Draw_On(*canvas);
        Surface::Clear(0);
        const Surface::Point square[] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
        Surface::Polygon(square, Green, Green);                      // general path
        const Surface::Point triangle[] = {{35, 5}, {55, 5}, {45, 35}};
        Surface::Polygon(triangle, Red, Red);                        // triangle path
        Surface::SetFont("courier new", 12);
        Surface::SetColor(White, Surface::Transparent);
        Surface::SetPos(0, 0);
        Surface::Print("W");
        Surface::Redraw();
    }
    const QImage& small = single.Presented();
    const QImage& large = twice.Presented();
    int differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            differing += small.pixel(x, y) != large.pixel(2 * x, 2 * y) ||
                         small.pixel(x, y) != large.pixel(2 * x + 1, 2 * y + 1);
    EXPECT_EQ(qRgb(0, 255, 0), large.pixel(40, 40));   // the square's inside, at (20, 20)
    EXPECT_EQ(qRgb(255, 0, 0), large.pixel(90, 30));   // the triangle's, at (45, 15)
    EXPECT_EQ(qRgb(0, 0, 0), large.pixel(70, 70));     // background, at (35, 35)
    // Only edges and glyph shapes may differ: about 6% of this small picture.
    EXPECT_LT(differing, 60 * 40 / 10) << "pictures differ beyond edges and glyph shapes";
    int white = 0;  // the glyph is drawn at the full resolution, not upscaled
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 30; ++x) white += qGray(large.pixel(x, y)) > 200;
    EXPECT_GT(white, 10);
}

}  // namespace

namespace {

// A picture fitted into a target: its scale and its place, centred.
TEST(SurfaceFit, PictureScalesUniformlyAndCentres) {
    struct Case {
        QSize target;
        double ratio;
        QRect image;
    };
    const Case cases[] = {
        {{1920, 1080}, 1, {0, 0, 1920, 1080}},     {{3840, 2160}, 2, {0, 0, 3840, 2160}},
        {{800, 600}, 800.0 / 1920, {0, 75, 800, 450}}, {{1200, 500}, 500.0 / 1080, {155, 0, 889, 500}},
        {{1280, 1024}, 1280.0 / 1920, {0, 152, 1280, 720}},
    };
    for (const Case& c : cases) {
        const Raster::Fitting fitting = Raster::Fit_Into({1920, 1080}, c.target);
        EXPECT_DOUBLE_EQ(c.ratio, fitting.Ratio) << c.target.width() << "x" << c.target.height();
        EXPECT_EQ(c.image, fitting.Image) << c.target.width() << "x" << c.target.height();
        Raster::Canvas canvas(1920, 1080, 96, fitting.Ratio);
        EXPECT_EQ(c.image.size(), canvas.Image().size());
    }
}

// A fitted window shows the picture scaled between black bars, and draws it afresh
// at the new scale when it is resized.
TEST(SurfaceFit, FittedWidgetShowsThePictureBetweenBars) {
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

// Moved to a screen of another scale, a fitted window draws at that screen's
// resolution at once, though its logical size stays (no resize comes).
TEST(SurfaceFit, FittedWidgetFollowsTheScreensScale) {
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
        EXPECT_EQ(c.image, widget.Image().size()) << "screen " << c.screen;
        EXPECT_EQ(QSize(400, 300), widget.size());
    }
}

// One frame of shapes and text that move with k.
void Draw_Moving_Frame(int k) {
    Surface::Clear(0);
    const float shift = static_cast<float>((k * 37) % 150);
    const Surface::Point triangle[] = {{shift, 10}, {shift + 40, static_cast<float>(25 + k % 7)}, {shift + 5, 70}};
    Surface::Polygon(triangle, Red, Green);
    const Surface::Point square[] = {{90 - shift / 2, 60}, {130, 62}, {128, 99}, {88, 97}};
    Surface::Polygon(square, Blue, White);
    const Surface::Point huge[] = {{-1e9f, 80}, {1e9f, 85}, {0, 1e9f}};
    if (k % 5 == 0) Surface::Polygon(huge, Green, Green);
    Surface::SetFont("courier new", 12);
    Surface::SetColor(Green, k % 3 == 0 ? Blue : Surface::Transparent);
    Surface::SetPos(shift / 3, static_cast<float>(k % 4) * 10);
    Surface::Print(std::string(static_cast<size_t>(1 + k % 9), 'W'));
    Surface::Redraw();
}

// Draws frames 0 .. count - 1 on one lasting canvas and each also on a fresh
// canvas: the pictures must be exactly the same.
// lasting holds width x height logical pixels at ratio image pixels to each.
void Expect_Frames_As_Drawn_Afresh(Raster::Canvas& lasting, int count, void (*draw)(int), int width,
                                   int height, double ratio = 1) {
    for (int k = 0; k < count; ++k) {
        Draw_On(lasting);
        draw(k);
        Raster::Canvas fresh(width, height, 96.0, ratio);
        Draw_On(fresh);
        draw(k);
        ASSERT_EQ(fresh.Image(), lasting.Image()) << "frame " << k;
        ASSERT_EQ(fresh.Presented(), lasting.Presented()) << "frame " << k;
        ASSERT_EQ(lasting.Image(), lasting.Presented()) << "frame " << k;
    }
}

// Clearing and presenting touch only what changed; the pictures must be exactly
// those of a surface that starts every frame from nothing.
TEST(SurfaceFrames, EachFrameEqualsTheSameFrameDrawnAfresh) {
    Raster::Canvas lasting(200, 120);
    Expect_Frames_As_Drawn_Afresh(lasting, 40, Draw_Moving_Frame, 200, 120);
    Draw_On(lasting);
    Surface::Clear(Blue);  // another colour fills everything
    Surface::Redraw();
    for (const QPoint at : {QPoint(0, 0), QPoint(199, 119), QPoint(60, 40)})
        EXPECT_EQ(qRgb(0, 0, 255), lasting.Presented().pixel(at));
}

// The lines of a help text over a face, moving and recoloured with k; some
// lines repeat from frame to frame at the same turn, some change.
void Draw_Text_Frame(int k) {
    Surface::Clear(0);
    const Surface::Point face[] = {{0, 0}, {150, 20}, {20, 110}};
    Surface::Polygon(face, Blue, Blue);
    Surface::SetFont("courier new", k < 6 ? 12 : 10);  // a new font lays everything out anew
    Surface::SetPos(static_cast<float>(k % 3), 0);
    Surface::SetColor(k % 2 ? Green : White, Surface::Transparent);
    Surface::Print("status " + std::to_string(k / 2));       // changes every other frame
    for (const char* line : {" freccia su e gi\xF9", "", " +  : Camera.Zoom + ", " Q,q: Quick"})
        Surface::Print(line);
    Surface::SetColor(Red, k % 4 == 0 ? Blue : Surface::Transparent);
    Surface::Print(" spazio pausa");                          // opaque now and then
    Surface::Redraw();
}

// Text printed again in a later frame is drawn from its kept layout: the pixels
// must be those of its first drawing, at every scale a fitted picture may take
// (where glyphs land on rounded device pixels).
TEST(SurfaceFrames, RepeatedTextDrawsTheSamePixelsAsTheFirstTime) {
    for (const double ratio : {1.0, 0.5, 5.0 / 12, 1100.0 / 1920, 0.8, 0.875, 0.9, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(testing::Message() << "ratio " << ratio);
        Raster::Canvas lasting(200, 120, 96.0, ratio);
        Expect_Frames_As_Drawn_Afresh(lasting, 10, Draw_Text_Frame, 200, 120, ratio);
    }
}

// Calls on the surface, and the same drawn straight into a reference image in
// call order: triangles by Draw_Triangle, other polygons and text by QPainter.
struct Reference_Frame {
    QImage image;
    QFont font;
    explicit Reference_Frame(int width, int height) : image(width, height, QImage::Format_RGB32) {
        image.fill(Qt::black);
        font = QFont("courier new");
        font.setStyleHint(QFont::TypeWriter);
        font.setPixelSize(16);  // 12 points at 96 dots per inch
    }
    void Triangle(std::array<Surface::Point, 3> p, int32_t outline, int32_t fill) {
        Surface::Polygon(p, outline, fill);
        const QPoint corners[3] = {QPoint(std::lround(p[0].X), std::lround(p[0].Y)),
                                   QPoint(std::lround(p[1].X), std::lround(p[1].Y)),
                                   QPoint(std::lround(p[2].X), std::lround(p[2].Y))};
        Raster::Draw_Triangle(image, corners, Raster::To_Rgb(outline), Raster::To_Rgb(fill));
    }
    void Square(int x, int y, int size, int32_t colour) {
        const Surface::Point p[] = {{float(x), float(y)}, {float(x + size), float(y)},
                                    {float(x + size), float(y + size)}, {float(x), float(y + size)}};
        Surface::Polygon(p, colour, colour);
        QPainter painter(&image);
        painter.setPen(QPen(Raster::To_QColor(colour), 0));
        painter.setBrush(Raster::To_QColor(colour));
        const QPoint corners[] = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
        painter.drawPolygon(corners, 4, Qt::WindingFill);
    }
    void Clear(int32_t colour) {
        Surface::Clear(colour);
        image.fill(Raster::To_Rgb(colour));
    }
    void Text(int x, int y, const char* text, int32_t colour) {
        Surface::SetColor(colour, Surface::Transparent);
        Surface::SetPos(float(x), float(y));
        Surface::Print(text);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Raster::To_QColor(colour));
        painter.drawText(QPoint(x, y + QFontMetrics(font).ascent()), QString::fromLatin1(text));
    }
};

// Triangles wait and are drawn band by band; whatever comes between them (text,
// other polygons, a look at the image) must still see them in call order.
TEST(SurfaceFrames, DrawingInBandsKeepsTheCallOrder) {
    constexpr int width = 300, height = 200;
    Raster::Canvas canvas(width, height);
    for (int frame = 0; frame < 3; ++frame) {
        Draw_On(canvas);
        Surface::Clear(0);
        Surface::SetFont("courier new", 12);
        Reference_Frame reference(width, height);
        const float shift = 7.0f * static_cast<float>(frame);
        reference.Triangle({{{10 + shift, 5}, {290, 60}, {40, 190}}}, Red, Blue);    // many bands
        reference.Triangle({{{-50, 90}, {120, 100 + shift}, {60, 130}}}, Green, Green);
        reference.Text(20, 70 + static_cast<int>(shift), "over both", White);
        reference.Triangle({{{30, 60}, {200, 75}, {90, 150}}}, Blue, Red);            // over the text
        if (frame == 1) {
            const QImage& seen = canvas.Image();  // a look in between draws what waits
            ASSERT_EQ(reference.image, seen.convertToFormat(QImage::Format_RGB32)) << "frame " << frame;
        }
        reference.Triangle({{{150, 0}, {299, 199}, {140, 199}}}, White, Green);       // bands done and not
        reference.Square(100 + frame, 120, 50, Blue);                                  // the general path
        reference.Triangle({{{0, 199}, {300, 150}, {310, 210}}}, Red, Red);           // past the edges
        Surface::Redraw();
        ASSERT_EQ(reference.image, canvas.Presented()) << "frame " << frame;
        ASSERT_EQ(reference.image, canvas.Image()) << "frame " << frame;
    }
}

// A triangle all in the clear colour is left out of the bands where they hold
// nothing else; moved around a drawn triangle a pixel at a time (one reaching
// into the band below), small ones and ones through three bands must still cover
// what they overlap.
TEST(SurfaceFrames, ClearColouredTrianglesBesideDrawnOnesKeepTheirPixels) {
    constexpr int width = 96, height = 96;
    Raster::Canvas canvas(width, height);
    Draw_On(canvas);
    const std::array<std::array<Surface::Point, 3>, 2> drawn{{
        {{{40, 36}, {52, 38}, {45, 47}}},  // inside the second band
        {{{40, 22}, {55, 30}, {44, 40}}},  // from the first band into the second
    }};
    const std::array<std::array<Surface::Point, 3>, 4> moved{{
        {{{0, 0}, {5, 0}, {2, 4}}},     // flat top
        {{{2, 0}, {5, 4}, {0, 4}}},     // flat bottom
        {{{0, -30}, {3, 40}, {9, 45}}},  // through three bands
        {{{-9, -20}, {9, -19}, {0, 34}}},
    }};
    for (const auto& under : drawn) {
        for (const auto& shape : moved) {
            for (int dy = -14; dy <= 14; ++dy) {
                for (int dx = -16; dx <= 16; ++dx) {
                    Reference_Frame reference(width, height);
                    reference.Clear(0);
                    reference.Triangle(under, Red, Green);
                    std::array<Surface::Point, 3> at = shape;
                    for (Surface::Point& p : at) p = {p.X + 46.0f + float(dx), p.Y + 38.0f + float(dy)};
                    reference.Triangle(at, 0, 0);
                    Surface::Redraw();
                    ASSERT_EQ(reference.image, canvas.Presented()) << "dx " << dx << ", dy " << dy;
                }
            }
        }
    }
}

// Random frames of triangles, squares, text, looks at the image and clears in
// two colours, against the reference drawn call by call. Small triangles in the
// clear colour, which the canvas leaves out where they would change nothing,
// fall both on what is drawn and beside it. With clears_between, clears also
// come between the calls, when some bands are drawn and others still owe a clear.
void Expect_Random_Frames_As_Drawn_Call_By_Call(uint32_t seed, bool clears_between) {
    constexpr int width = 200, height = 150;
    std::mt19937 random(seed);
    const auto below = [&](int n) { return Random_Below(random, n); };
    const auto coordinate = [&](int size) { return static_cast<float>(below(size + 80) - 40); };
    const int32_t colours[] = {Red, Green, Blue, White, 0x336699, 0};
    const char* const texts[] = {"status", "help", "W", "freccia su"};
    Raster::Canvas canvas(width, height);
    Draw_On(canvas);
    Surface::SetFont("courier new", 12);
    Reference_Frame reference(width, height);
    for (int frame = 0; frame < 60; ++frame) {
        int32_t clear = below(6) == 0 ? Blue : 0;
        reference.Clear(clear);
        for (int call = 0; call < 40; ++call) {
            const int32_t colour = colours[below(6)];
            const int kind = below(clears_between ? 26 : 24);
            if (kind < 12) {
                reference.Triangle({{{coordinate(width), coordinate(height)},
                                     {coordinate(width), coordinate(height)},
                                     {coordinate(width), coordinate(height)}}},
                                   colour, colours[below(6)]);
            } else if (kind < 19) {
                const float x = coordinate(width), y = coordinate(height);
                const auto nearby = [&] { return static_cast<float>(below(25) - 12); };
                const bool in_clear = below(3) != 0;
                reference.Triangle({{{x, y}, {x + nearby(), y + nearby()}, {x + nearby(), y + nearby()}}},
                                   in_clear ? clear : colour, in_clear ? clear : colours[below(6)]);
            } else if (kind < 21) {
                reference.Square(below(width) - 20, below(height) - 20, 5 + below(40), colour);
            } else if (kind < 23) {
                reference.Text(below(width) - 10, below(height) - 10, texts[below(4)], colour);
            } else if (kind < 24) {
                ASSERT_EQ(reference.image, canvas.Image()) << "frame " << frame << ", call " << call;
            } else {  // mostly in the same colour, which refills only what was drawn
                clear = kind == 24 && below(3) == 0 ? Blue : 0;
                reference.Clear(clear);
            }
        }
        Surface::Redraw();
        ASSERT_EQ(reference.image, canvas.Presented()) << "frame " << frame;
    }
}

TEST(SurfaceFrames, RandomFramesMatchDrawingEveryCallAtOnce) {
    Expect_Random_Frames_As_Drawn_Call_By_Call(3226, false);
}

// A clear between drawing calls drops what waits but must keep the clears still
// owed to bands not drawn yet, and the frame shown must hold only what follows it.
TEST(SurfaceFrames, ClearsBetweenCallsMatchDrawingEveryCallAtOnce) {
    Expect_Random_Frames_As_Drawn_Call_By_Call(6151, true);
}


// A canvas that notes where each present was told the frame changed.
class Recording_Canvas : public Raster::Canvas {
public:
    using Canvas::Canvas;
    void Present(const Raster::Dirty_Bands& changed) override {
        shown = QRegion();
        changed.For_Each([&](const QRect& span) { shown += span; });
        Canvas::Present(changed);
    }
    QRegion shown;
};

// Help text that stands as in the frame before, over nothing else, is left in the
// image and not shown again. Random frames put shapes over it now and then, before
// and after it, move or recolour it, repeat the status line, clear twice or in
// another colour, and look at the image between calls: every frame must still be
// the one drawn call by call, and the text must be left standing in calm frames.
TEST(SurfaceFrames, TextLeftStandingMatchesDrawingItAgain) {
    constexpr int width = 320, height = 160;
    std::mt19937 random(4711);
    const auto below = [&](int n) { return Random_Below(random, n); };
    Recording_Canvas canvas(width, height);
    Draw_On(canvas);
    Surface::SetFont("courier new", 12);
    Reference_Frame reference(width, height);
    const char* const help[] = {" freccia su e gi\xF9", " home", " +  : Camera.Zoom + ", " Q,q: Quick"};
    const QRect help_ink(0, 40, 200, 4 * 18);  // where the lines' pixels lie
    const auto triangle = [&](int left, int right, int32_t colour) {
        const auto x = [&] { return static_cast<float>(left + below(right - left)); };
        const auto y = [&] { return static_cast<float>(below(height + 20) - 10); };
        reference.Triangle({{{x(), y()}, {x(), y()}, {x(), y()}}}, colour, colour);
    };
    int calm_frames = 0;  // in a row, up to this one
    int left_standing = 0;
    for (int frame = 0; frame < 160; ++frame) {
        enum { Calm, Under, Over, Moved, Recoloured, Status_Again, Two_Clears, Other_Colour, Look, Modes };
        const int mode = frame % 4 == 3 ? 1 + frame / 4 % (Modes - 1) : Calm;  // after three calm frames
        const int32_t clear = mode == Other_Colour ? Blue : 0;
        reference.Clear(clear);
        for (int k = 0; k < 6; ++k) triangle(240, width + 30, k % 2 ? Red : Green);  // beside the help
        if (mode == Under) triangle(-20, 200, Red);
        if (mode == Two_Clears) {  // what the first clear let through is cleared again
            triangle(-20, 200, Red);
            ASSERT_EQ(reference.image, canvas.Image()) << "frame " << frame;
            reference.Clear(0);
        }
        reference.Text(0, 0, mode == Status_Again ? "status" : ("status " + std::to_string(frame)).c_str(), Green);
        for (int k = 0; k < 4; ++k) {
            reference.Text(mode == Moved ? 1 : 0, 40 + 18 * k, help[k], mode == Recoloured ? Red : White);
            if (mode == Look && k == 1) {
                ASSERT_EQ(reference.image, canvas.Image()) << "frame " << frame;
            }
        }
        if (mode == Over) triangle(-20, 200, below(2) ? Blue : clear);  // over the text, maybe in the clear colour
        triangle(240, width + 30, Blue);
        Surface::Redraw();
        ASSERT_EQ(reference.image, canvas.Presented()) << "frame " << frame << ", mode " << mode;
        ASSERT_EQ(reference.image, canvas.Image()) << "frame " << frame << ", mode " << mode;
        calm_frames = mode == Calm ? calm_frames + 1 : 0;
        // Lines first seen in the frame before, or met by a shape there, are drawn again.
        if (calm_frames >= 3) {
            EXPECT_FALSE(canvas.shown.intersects(help_ink)) << "frame " << frame;
            ++left_standing;
        }
    }
    EXPECT_GT(left_standing, 30);
    Surface::Unregister(&canvas);
}

}  // namespace
