// The off-screen raster engine: polygon pixels, text placement, presenting, frames
// drawn band by band and text left standing against drawing afresh, changed spans.
#include <QRegion>
#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

#include "raster/canvas.h"
#include "raster/dirty.h"
#include "raster/fit.h"
#include "raster/windows_1252.h"
#include "surface/registry.h"
#include "tests/test_surface.h"

namespace {

class CanvasTest : public testing::Test {
protected:
    void SetUp() override {
        Draw_On(canvas);
        Surface::Clear(0);
    }

    // 0x00BBGGRR of the drawn (not yet finished) pixel.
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

TEST_F(CanvasTest, PolygonFillsInsideAndOutlinesEdgesOnly) {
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

TEST_F(CanvasTest, SelfIntersectingStarFillsItsCentreByNonZeroWinding) {
    // A pentagram: the centre pentagon is wound twice, which even-odd would leave empty.
    Draw({{20, 2}, {31, 27}, {4, 11}, {36, 11}, {9, 27}}, Red, Green);
    EXPECT_EQ(Green, Pixel(20, 15));
}

TEST_F(CanvasTest, LaterPolygonCoversEarlierOne) {
    Draw({{0, 0}, {30, 0}, {30, 25}, {0, 25}}, Blue, Blue);
    Draw({{10, 10}, {20, 10}, {20, 20}, {10, 20}}, White, Green);
    EXPECT_EQ(Green, Pixel(15, 15));
    EXPECT_EQ(White, Pixel(10, 15));
    EXPECT_EQ(Blue, Pixel(25, 15));
}

TEST_F(CanvasTest, PointCountsOutsideTwoTo1024DrawNothing) {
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

TEST_F(CanvasTest, TwoPointsDrawALine) {
    Draw({{2, 3}, {12, 3}}, Red, Green);
    EXPECT_EQ(Red, Pixel(7, 3));
    EXPECT_EQ(0, Pixel(7, 4));
}

TEST_F(CanvasTest, CoordinatesRoundToNearestPixelTiesToEven) {
    // 4.5 rounds to 4 and 5.5 to 6: the square spans 4..6 after rounding.
    Draw({{4.5f, 4.5f}, {5.5f, 4.5f}, {5.5f, 5.5f}, {4.5f, 5.5f}}, Red, Red);
    EXPECT_EQ(Red, Pixel(4, 4));
    EXPECT_EQ(Red, Pixel(6, 6));
    EXPECT_EQ(0, Pixel(7, 7));
    EXPECT_EQ(0, Pixel(3, 3));
}

TEST_F(CanvasTest, NonFiniteOrHugeCoordinatesAreSafe) {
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

TEST_F(CanvasTest, DrawingReachesTheLastFrameOnlyOnRedraw) {
    Surface::Clear(Blue);
    EXPECT_NE(canvas.Image().pixel(0, 0), canvas.Last_Frame().pixel(0, 0));
    const int redraws = canvas.Redraw_Count();
    Surface::Redraw();
    EXPECT_EQ(redraws + 1, canvas.Redraw_Count());
    EXPECT_EQ(canvas.Image(), canvas.Last_Frame());
    Surface::Clear(Red);  // the last frame stays as Redraw left it
    EXPECT_EQ(qRgb(0, 0, 255), canvas.Last_Frame().pixel(0, 0));
}

// A see-through canvas: whatever colour a frame clears to, every pixel nothing
// covers is transparent, and what is drawn is opaque in the colours of an opaque
// canvas; what the frame before drew goes, as the bands refill only it.
TEST(CanvasSeeThrough, OnlyWhatIsDrawnIsOpaqueInItsOwnColours) {
    const auto Bgr = [](int red, int green, int blue) { return red | green << 8 | blue << 16; };
    Raster::Canvas opaque(40, 30), see_through(40, 30);
    see_through.See_Through(true);
    EXPECT_EQ(QImage::Format_ARGB32_Premultiplied, see_through.Image().format());
    EXPECT_EQ(QImage::Format_RGB32, opaque.Image().format());
    const Surface::Point frames[][3] = {{{2, 2}, {30, 4}, {10, 25}}, {{20, 10}, {38, 12}, {25, 28}}};
    for (const auto& triangle : frames) {
        for (Raster::Canvas* canvas : {&opaque, &see_through}) {
            Draw_On(*canvas);
            Surface::Clear(Bgr(32, 48, 64));
            Surface::Polygon(triangle, Bgr(255, 0, 0), Bgr(0, 128, 0));
            Surface::Polygon(std::span(triangle, 2), Bgr(0, 0, 0), Bgr(0, 0, 0));  // black, yet drawn
            Surface::Redraw();
        }
        const QImage& drawn = opaque.Last_Frame();
        const QImage& shown = see_through.Last_Frame();
        int covered = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb pixel = shown.pixel(x, y);
                if (drawn.pixel(x, y) == qRgb(32, 48, 64)) {
                    ASSERT_EQ(0u, pixel) << x << "," << y;
                } else {
                    ASSERT_EQ(drawn.pixel(x, y), pixel) << x << "," << y;
                    ++covered;
                }
            }
        EXPECT_GT(covered, 100);
    }
}

TEST_F(CanvasTest, PrintDrawsLineByLineFromTheLeft) {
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
    // Nothing in the empty second line's rows apart from descenders of the first.
    for (int x = 0; x < image.width(); ++x) EXPECT_EQ(0, qGreen(image.pixel(x, line + line / 2)));
    Surface::Register(Test_Dialog, Surface_Control_Id, &canvas);
}

TEST_F(CanvasTest, OpaqueTextBackgroundFillsBehindText) {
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
    // Text: a character the code page lacks is one "?", also beyond the 16-bit plane.
    EXPECT_EQ("\xE9t\xE9 \x80 ? ? ?", Raster::To_Windows_1252_Text(QString::fromUtf8("été € 中 😀 \xFF")));
}

}  // namespace

namespace {

// At device pixel ratio 2 every logical pixel is 2x2 image pixels: the same
// picture with twice the pixels each way, polygons and text drawn at full size.
TEST(CanvasHighDpi, ImageHasTwiceThePixelsAndTheSamePicture) {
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
    const QImage& small = single.Last_Frame();
    const QImage& large = twice.Last_Frame();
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
TEST(CanvasFit, PictureScalesUniformlyAndCentres) {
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

// The picture grown to a target's shape fills it with no bars, at the scale the
// standard picture fits it with; a target of the picture's shape leaves it as it is.
TEST(CanvasFit, ShapedPictureFillsTheTarget) {
    struct Case {
        QSize target, scene;
        bool fills;  // no bars: too small a target is left at the least scale
    };
    const Case cases[] = {
        {{1920, 1080}, {1920, 1080}, true}, {{1280, 720}, {1920, 1080}, true},  {{3840, 2160}, {1920, 1080}, true},
        {{1366, 768}, {1920, 1080}, true},  {{800, 120}, {7200, 1080}, true},   {{1600, 400}, {4320, 1080}, true},
        {{300, 600}, {1920, 3840}, true},   {{720, 1280}, {1920, 3413}, true},  {{800, 600}, {1920, 1440}, true},
        {{1, 1}, {1920, 1080}, false},      {{0, 0}, {1920, 1080}, false},      {{100000, 1}, {1000000, 1080}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.target.width()) + "x" + std::to_string(c.target.height()));
        const QSize scene = Raster::Shaped_Scene({1920, 1080}, c.target);
        EXPECT_EQ(c.scene, scene);
        const Raster::Fitting fitting = Raster::Fit_Into(scene, c.target);
        EXPECT_DOUBLE_EQ(Raster::Fit_Into({1920, 1080}, c.target).Ratio, fitting.Ratio);
        if (c.fills) {
            EXPECT_EQ(QRect(QPoint(0, 0), c.target), fitting.Image);
        }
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
        ASSERT_EQ(fresh.Last_Frame(), lasting.Last_Frame()) << "frame " << k;
        ASSERT_EQ(lasting.Image(), lasting.Last_Frame()) << "frame " << k;
    }
}

// Clearing and presenting touch only what changed; the pictures must be exactly
// those of a surface that starts every frame from nothing.
TEST(CanvasFrames, EachFrameEqualsTheSameFrameDrawnAfresh) {
    Raster::Canvas lasting(200, 120);
    Expect_Frames_As_Drawn_Afresh(lasting, 40, Draw_Moving_Frame, 200, 120);
    Draw_On(lasting);
    Surface::Clear(Blue);  // another colour fills everything
    Surface::Redraw();
    for (const QPoint at : {QPoint(0, 0), QPoint(199, 119), QPoint(60, 40)})
        EXPECT_EQ(qRgb(0, 0, 255), lasting.Last_Frame().pixel(at));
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
TEST(CanvasFrames, RepeatedTextDrawsTheSamePixelsAsTheFirstTime) {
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
TEST(CanvasFrames, DrawingInBandsKeepsTheCallOrder) {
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
        ASSERT_EQ(reference.image, canvas.Last_Frame()) << "frame " << frame;
        ASSERT_EQ(reference.image, canvas.Image()) << "frame " << frame;
    }
}

// A triangle all in the clear colour is left out of the bands where they hold
// nothing else; moved around a drawn triangle a pixel at a time (one reaching
// into the band below), small ones and ones through three bands must still cover
// what they overlap.
TEST(CanvasFrames, ClearColouredTrianglesBesideDrawnOnesKeepTheirPixels) {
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
                    ASSERT_EQ(reference.image, canvas.Last_Frame()) << "dx " << dx << ", dy " << dy;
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
        ASSERT_EQ(reference.image, canvas.Last_Frame()) << "frame " << frame;
    }
}

TEST(CanvasFrames, RandomFramesMatchDrawingEveryCallAtOnce) {
    Expect_Random_Frames_As_Drawn_Call_By_Call(3226, false);
}

// A clear between drawing calls drops what waits but must keep the clears still
// owed to bands not drawn yet, and the frame shown must hold only what follows it.
TEST(CanvasFrames, ClearsBetweenCallsMatchDrawingEveryCallAtOnce) {
    Expect_Random_Frames_As_Drawn_Call_By_Call(6151, true);
}


// Shows a canvas's frames as a window does, copying each changed span from its
// image, and notes where each present was told the frame changed.
class Recording_Presenter : public Raster::Presenter {
public:
    Recording_Presenter(int width, int height) : presented(width, height, QImage::Format_RGB32) {
        presented.fill(Qt::black);
    }
    void Present(Raster::Canvas& canvas, const Raster::Dirty_Bands& changed) override {
        shown = QRegion();
        canvas.For_Each_Drawn_Span(changed, [&](const QImage& image, const QRect& span) {
            shown += span;
            for (int y = span.top(); y <= span.bottom(); ++y)
                std::copy_n(reinterpret_cast<const QRgb*>(image.constScanLine(y)) + span.left(), span.width(),
                            reinterpret_cast<QRgb*>(presented.scanLine(y)) + span.left());
        });
    }
    QImage presented;
    QRegion shown;
};

// Help text that stands as in the frame before, over nothing else, is left in the
// image and not shown again. Random frames put shapes over it now and then, before
// and after it, move or recolour it, repeat the status line, clear twice or in
// another colour, and look at the image between calls: every frame must still be
// the one drawn call by call, and the text must be left standing in calm frames.
TEST(CanvasFrames, TextLeftStandingMatchesDrawingItAgain) {
    constexpr int width = 320, height = 160;
    std::mt19937 random(4711);
    const auto below = [&](int n) { return Random_Below(random, n); };
    Recording_Presenter presenter(width, height);
    Raster::Canvas canvas(width, height, 96.0, 1.0, &presenter);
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
        ASSERT_EQ(reference.image, presenter.presented) << "frame " << frame << ", mode " << mode;
        ASSERT_EQ(reference.image, canvas.Image()) << "frame " << frame << ", mode " << mode;
        calm_frames = mode == Calm ? calm_frames + 1 : 0;
        // Lines first seen in the frame before, or met by a shape there, are drawn again.
        if (calm_frames >= 3) {
            EXPECT_FALSE(presenter.shown.intersects(help_ink)) << "frame " << frame;
            ++left_standing;
        }
    }
    EXPECT_GT(left_standing, 30);
}

// Draws each frame into the next of a few buffers, as a window does whose
// compositor may still read the buffer shown last: before the frame's first
// drawing the canvas turns to the next buffer, which takes only the spans shown
// since it was last drawn into.
class Turning_Presenter : public Raster::Presenter {
public:
    Turning_Presenter(int width, int height, int count) : width_(width), height_(height) {
        for (int i = 0; i < count; ++i) {
            memory_.emplace_back(static_cast<size_t>(width * height), 0u);
            stale_.push_back({QRect(0, 0, width, height)});  // holds nothing yet
        }
    }
    void Present(Raster::Canvas& canvas, const Raster::Dirty_Bands& changed) override {
        canvas_ = &canvas;
        std::vector<QRect> spans;
        canvas.For_Each_Drawn_Span(changed, [&](const QImage&, const QRect& span) { spans.push_back(span); });
        for (size_t i = 0; i < stale_.size(); ++i)
            if (static_cast<int>(i) != current_) stale_[i].insert(stale_[i].end(), spans.begin(), spans.end());
        canvas.Image_Sent();
        sent_ = true;
    }
    void Wait_Until_Read() override {
        if (!sent_) return;
        sent_ = false;
        current_ = (current_ + 1) % static_cast<int>(memory_.size());
        canvas_->Swap_Image(Buffer(current_), stale_[static_cast<size_t>(current_)]);
        stale_[static_cast<size_t>(current_)].clear();
    }
    // What the compositor reads: the buffer presented last, or the canvas's own
    // image before the first turn.
    QImage Shown() const { return current_ < 0 ? QImage() : Buffer(current_).copy(); }

private:
    // Over the buffer's memory, writable: drawing goes there and not into a copy.
    QImage Buffer(int i) const {
        return QImage(reinterpret_cast<uchar*>(memory_[static_cast<size_t>(i)].data()), width_, height_,
                      QImage::Format_RGB32);
    }
    int width_, height_;
    mutable std::vector<std::vector<uint32_t>> memory_;
    std::vector<std::vector<QRect>> stale_;
    Raster::Canvas* canvas_ = nullptr;
    int current_ = -1;
    bool sent_ = false;
};

// Random frames, calm or busy, with text left standing: whichever buffer a frame
// went into holds the whole frame, as drawn call by call into one image.
TEST(CanvasFrames, FramesTurnedThroughBuffersHoldTheWholeFrame) {
    constexpr int width = 320, height = 160;
    for (const int count : {2, 3}) {
        std::mt19937 random(static_cast<unsigned>(977 + count));
        const auto below = [&](int n) { return Random_Below(random, n); };
        Turning_Presenter presenter(width, height, count);
        Raster::Canvas canvas(width, height, 96.0, 1.0, &presenter);
        Draw_On(canvas);
        Surface::SetFont("courier new", 12);
        Reference_Frame reference(width, height);
        const auto point = [&] { return Surface::Point{float(below(width + 40) - 20), float(below(height + 40) - 20)}; };
        for (int frame = 0; frame < 120; ++frame) {
            reference.Clear(frame % 17 == 16 ? Blue : 0);
            reference.Text(0, 60, " home", White);  // left standing in calm frames
            const int shapes = frame % 5 == 0 ? 0 : 1 + below(6);
            for (int k = 0; k < shapes; ++k) reference.Triangle({point(), point(), point()}, Red, k % 2 ? Green : Red);
            if (frame % 3 == 0) reference.Text(0, 0, ("status " + std::to_string(frame)).c_str(), Green);
            Surface::Redraw();
            if (frame == 0) continue;  // drawn into the canvas's own image
            ASSERT_EQ(reference.image, presenter.Shown()) << count << " buffers, frame " << frame;
        }
    }
}

// However rectangles are marked, every marked pixel lies in a span, a band's spans
// stay few, ordered and apart, and a record added to another keeps its pixels.
TEST(DirtyBands, SpansHoldEveryMarkedPixel) {
    constexpr int width = 700, height = 100;
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        Raster::Dirty_Bands bands, sum;
        bands.Resize(width, height);
        sum.Resize(width, height);
        std::vector<QRect> marked;
        const int count = 1 + round % 12;
        for (int i = 0; i < count; ++i) {
            const int x = static_cast<int>(random() % 760) - 30, y = static_cast<int>(random() % 130) - 15;
            const int w = 1 + static_cast<int>(random() % (i % 3 == 0 ? 300 : 20));
            const QRect rect(x, y, w, 1 + static_cast<int>(random() % 40));
            bands.Add(rect);
            marked.push_back(rect & QRect(0, 0, width, height));
        }
        sum.Add(bands);
        for (const Raster::Dirty_Bands* record : {&bands, &sum}) {
            std::vector<QRect> spans;
            record->For_Each([&](const QRect& span) { spans.push_back(span); });
            for (size_t k = 0; k < spans.size(); ++k) {
                ASSERT_EQ(spans[k].top() % Raster::Dirty_Bands::Band_Rows, 0);
                if (k > 0 && spans[k].top() == spans[k - 1].top()) {
                    ASSERT_GT(spans[k].left(), spans[k - 1].right() + Raster::Dirty_Bands::Joined_Gap)
                        << "round " << round;
                }
            }
            for (int band = 0; band * Raster::Dirty_Bands::Band_Rows < height; ++band) {
                int in_band = 0;
                record->For_Band(band, [&](int, int) { ++in_band; });
                ASSERT_LE(in_band, Raster::Dirty_Bands::Most_Spans);
            }
            for (const QRect& rect : marked)
                for (int y = rect.top(); y <= rect.bottom(); ++y)
                    for (int x = rect.left(); x <= rect.right(); ++x) {
                        const bool held = std::any_of(spans.begin(), spans.end(),
                                                      [&](const QRect& s) { return s.contains(x, y); });
                        ASSERT_TRUE(held) << "round " << round << ": " << x << "," << y;
                    }
        }
    }
}

// Removing a rectangle unmarks its columns in every band its rows reach and keeps
// every other marked pixel; where a band would need a fifth span, nothing changes.
TEST(DirtyBands, RemovingColumnsKeepsEveryOtherMarkedPixel) {
    constexpr int width = 500, height = 100, rows = Raster::Dirty_Bands::Band_Rows;
    std::mt19937 random(11);
    const auto below = [&](int n) { return Random_Below(random, n); };
    const auto spans_of = [](const Raster::Dirty_Bands& record) {
        std::vector<QRect> spans;
        record.For_Each([&](const QRect& span) { spans.push_back(span); });
        return spans;
    };
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        Raster::Dirty_Bands bands;
        bands.Resize(width, height);
        const int count = 1 + round % 7;
        for (int i = 0; i < count; ++i)
            bands.Add(QRect(below(540) - 20, below(120) - 10, 1 + below(i % 2 ? 200 : 30), 1 + below(50)));
        const std::vector<QRect> before = spans_of(bands);
        const QRect removed(below(540) - 20, below(120) - 10, 1 + below(120), 1 + below(60));
        const QRect inside = removed & QRect(0, 0, width, height);
        const QRect reached = inside.isEmpty()
                                  ? QRect()
                                  : QRect(QPoint(inside.left(), inside.top() / rows * rows),
                                          QPoint(inside.right(), (inside.bottom() / rows + 1) * rows - 1));
        if (!bands.Remove(removed)) {
            ASSERT_EQ(before, spans_of(bands)) << "round " << round;
            ++refused;
            continue;
        }
        const std::vector<QRect> after = spans_of(bands);
        for (const QRect& span : after) ASSERT_FALSE(span.intersects(reached)) << "round " << round;
        EXPECT_EQ(bands.Meets(removed), false) << "round " << round;
        for (const QRect& span : before)
            for (int x = span.left(); x <= span.right(); ++x) {
                if (reached.contains(x, span.top())) continue;
                const bool held = std::any_of(after.begin(), after.end(),
                                              [&](const QRect& s) { return s.contains(x, span.top()); });
                ASSERT_TRUE(held) << "round " << round << ": " << x << "," << span.top();
            }
    }
    EXPECT_GT(refused, 0);  // the case of a full band was met
}

}  // namespace
