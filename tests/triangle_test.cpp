// Draw_Triangle: QPainter's pixels on many triangles, tiny pictures, clipping, degenerate corners.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "raster/triangle.h"
#include "raster/triangle_stores.h"
#include "tests/test_surface.h"

// Corners read as (x, y) in failure messages.
static void PrintTo(const QPoint& p, std::ostream* out) {
    *out << '(' << p.x() << ", " << p.y() << ')';
}

namespace {

constexpr QRgb Background = 0xFF102030, Outline = 0xFFFF0000, Fill = 0xFF00FF00;

using Corners = std::array<QPoint, 3>;

QImage Blank(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Background);
    return image;
}

void Draw_Ours(QImage& image, const Corners& c) {
    const QPoint corners[3] = {c[0], c[1], c[2]};
    Raster::Draw_Triangle(image, corners, Outline, Fill);
}

// The reference: QPainter drawing the triangle the way the canvas does.
void Draw_With_QPainter(QImage& image, const Corners& c) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor::fromRgb(Outline), 0));
    painter.setBrush(QColor::fromRgb(Fill));
    painter.drawPolygon(c.data(), 3, Qt::WindingFill);
}

// One character a pixel: '.' untouched, 'O' outline, '#' fill, '?' anything else.
std::string Picture(const QImage& image) {
    std::string text;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            text += pixel == Background ? '.' : pixel == Outline ? 'O' : pixel == Fill ? '#' : '?';
        }
        text += '\n';
    }
    return text;
}

std::string Rows(std::initializer_list<const char*> rows) {
    std::string text;
    for (const char* row : rows) text += std::string(row) + '\n';
    return text;
}

// Distance from the centre of pixel (x, y), which covers [x, x + 1) x [y, y + 1), to side a-b.
double Distance_To_Side(int x, int y, QPoint a, QPoint b) {
    const double px = x + 0.5, py = y + 0.5, dx = b.x() - a.x(), dy = b.y() - a.y();
    const double length2 = dx * dx + dy * dy;
    const double along = length2 > 0 ? ((px - a.x()) * dx + (py - a.y()) * dy) / length2 : 0.0;
    const double t = std::clamp(along, 0.0, 1.0);
    return std::hypot(a.x() + t * dx - px, a.y() + t * dy - py);
}

double Distance_To_Sides(int x, int y, const Corners& c) {
    return std::min({Distance_To_Side(x, y, c[0], c[1]), Distance_To_Side(x, y, c[1], c[2]),
                     Distance_To_Side(x, y, c[2], c[0])});
}

// ---- Agreement with QPainter on pseudo-random triangles.

// Corners are drawn around a centre (anywhere in the image, or on its border) within
// `spread`; a sliver has two corners opposite about the centre and the third within
// about a pixel of the line through them.
enum class Shape { Any, Sliver, Collinear };

struct Family {
    const char* name;
    int count, width, height, spread;
    bool on_border;
    Shape shape;
};

const Family Families[] = {
    //  name            count width height  spread on_border  shape
    {"Tiny",            4000,   40,    30,      4, false, Shape::Any},
    {"Medium",          2000,  160,   120,     40, false, Shape::Any},
    {"Large",            150,  320,   240,    400, false, Shape::Any},
    {"Slivers",         1500,  160,   120,     80, false, Shape::Sliver},
    {"PartlyOutside",   1500,   80,    60,     60, true,  Shape::Any},
    {"FarCorners",        60,  320,   240,  20000, false, Shape::Any},
    {"FarSlivers",       300,  320,   240,  20000, false, Shape::Sliver},
    {"Collinear",       1000,   80,    60,     40, true,  Shape::Collinear},
};

class Random_Corners {
public:
    explicit Random_Corners(const Family& family) : family_(family), engine_(20240611) {}

    Corners Next() {
        const bool top_or_bottom = Below(2) == 0;
        int cx = Below(family_.width), cy = Below(family_.height);
        if (family_.on_border && top_or_bottom) cy = Below(2) ? 0 : family_.height - 1;
        if (family_.on_border && !top_or_bottom) cx = Below(2) ? 0 : family_.width - 1;
        Corners c = {Around(cx, cy), Around(cx, cy), Around(cx, cy)};
        if (family_.shape == Shape::Sliver) {  // long and thin, through the centre
            c[1] = QPoint(2 * cx, 2 * cy) - c[0] + QPoint(Below(5) - 2, Below(5) - 2);
            c[2] = Near_Line(c[0], c[1]);
        }
        if (family_.shape == Shape::Collinear) c[2] = c[0] + (c[1] - c[0]) * (Below(5) - 2);
        return c;
    }

private:
    int Below(int n) { return Random_Below(engine_, n); }
    QPoint Around(int cx, int cy) {
        const int s = family_.spread;
        return {cx + Below(2 * s + 1) - s, cy + Below(2 * s + 1) - s};
    }
    // A point of segment a-b, nudged by at most one pixel.
    QPoint Near_Line(QPoint a, QPoint b) {
        const double t = Below(1001) / 1000.0;
        return {static_cast<int>(std::lround(a.x() + t * (b.x() - a.x()))) + Below(3) - 1,
                static_cast<int>(std::lround(a.y() + t * (b.y() - a.y()))) + Below(3) - 1};
    }

    Family family_;
    std::mt19937 engine_;
};

void PrintTo(const Family& family, std::ostream* out) { *out << family.name; }

class TriangleMatchesQPainter : public testing::TestWithParam<Family> {};

// The strip: a differing pixel lies within 1 pixel of a side (from its centre), and at most
// 1 covered pixel in 1,000,000 differs. Measured: none differ, here (10,510 triangles, each
// wound both ways) and over 10^8 covered pixels on 1920 x 1080; dropping one of QPainter's
// corner rules already makes 1 to 5 in 100,000 differ.
TEST_P(TriangleMatchesQPainter, DiffersOnlyInAThinStripAlongTheSides) {
    const Family& family = GetParam();
    Random_Corners corners(family);
    int64_t covered = 0, differing = 0;
    QImage ours(family.width, family.height, QImage::Format_RGB32);
    QImage theirs(family.width, family.height, QImage::Format_RGB32);
    for (int i = 0; i < family.count; ++i) {
        const Corners drawn = corners.Next();
        for (const Corners& c : {drawn, Corners{drawn[0], drawn[2], drawn[1]}}) {  // both windings
            if (c[0] == c[1] && c[1] == c[2]) continue;  // QPainter draws no lone point: see TrianglePoint
            ours.fill(Background);
            theirs.fill(Background);
            Draw_Ours(ours, c);
            Draw_With_QPainter(theirs, c);
            for (int y = 0; y < family.height; ++y) {
                const auto* a = reinterpret_cast<const QRgb*>(ours.constScanLine(y));
                const auto* b = reinterpret_cast<const QRgb*>(theirs.constScanLine(y));
                for (int x = 0; x < family.width; ++x) {
                    covered += b[x] != Background;
                    if (a[x] == b[x]) continue;
                    ++differing;
                    ASSERT_LE(Distance_To_Sides(x, y, c), 1.0)
                        << "pixel (" << x << ", " << y << ") of " << testing::PrintToString(c);
                }
            }
        }
    }
    EXPECT_LE(differing * 1000000, covered) << differing << " of " << covered << " pixels differ";
}

INSTANTIATE_TEST_SUITE_P(
    Families, TriangleMatchesQPainter, testing::ValuesIn(Families),
    [](const testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

// A frame drawn band by band: many triangles in paint order, each written a band
// of rows at a time, must leave exactly the pixels of drawing them one by one.
TEST_P(TriangleMatchesQPainter, BandByBandDrawsTheSamePixelsAsWhole) {
    const Family& family = GetParam();
    Random_Corners corners(family);
    std::vector<Corners> frame;
    for (int i = 0; i < std::min(family.count, 300); ++i) frame.push_back(corners.Next());
    QImage whole = Blank(family.width, family.height);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const QPoint c[3] = {frame[i][0], frame[i][1], frame[i][2]};
        Raster::Draw_Triangle(whole, c, Outline - static_cast<QRgb>(i), Fill + static_cast<QRgb>(i));
    }
    for (const int band : {1, 3, 16, 32}) {
        QImage banded = Blank(family.width, family.height);
        const Raster::Pixel_Rows rows = Raster::Pixel_Rows::Of(banded);
        std::vector<Raster::Triangle_Plan> plans;
        for (std::size_t i = 0; i < frame.size(); ++i) {
            const QPoint c[3] = {frame[i][0], frame[i][1], frame[i][2]};
            Raster::Triangle_Plan plan;
            if (Raster::Plan_Triangle(rows, c, Outline - static_cast<QRgb>(i), Fill + static_cast<QRgb>(i), plan))
                plans.push_back(plan);
        }
        for (int top = 0; top < family.height; top += band)
            for (Raster::Triangle_Plan& plan : plans)
                if (plan.top < top + band && plan.bottom > top)
                    Raster::Draw_Plan_Rows(rows, plan, top, std::min(top + band, family.height));
        ASSERT_EQ(Picture(whole), Picture(banded)) << "bands of " << band << " rows";
        ASSERT_EQ(whole, banded) << "bands of " << band << " rows";
    }
}

// Bands may be left out of a plan's drawing: the rows drawn still get exactly the
// pixels of drawing it whole, and the rows left out keep theirs.
TEST_P(TriangleMatchesQPainter, BandsLeftOutKeepTheirPixels) {
    const Family& family = GetParam();
    Random_Corners corners(family);
    for (int i = 0; i < std::min(family.count, 300); ++i) {
        const Corners drawn = corners.Next();
        const QPoint c[3] = {drawn[0], drawn[1], drawn[2]};
        QImage whole = Blank(family.width, family.height);
        Raster::Draw_Triangle(whole, c, Outline, Fill);
        for (const int band : {1, 4, 9}) {
            QImage banded = Blank(family.width, family.height);
            const Raster::Pixel_Rows rows = Raster::Pixel_Rows::Of(banded);
            Raster::Triangle_Plan plan;
            if (!Raster::Plan_Triangle(rows, c, Outline, Fill, plan)) continue;
            const auto left_out = [&](int top) { return (top / band + i) % 3 == 1; };
            for (int top = 0; top < family.height; top += band)
                if (!left_out(top)) Raster::Draw_Plan_Rows(rows, plan, top, std::min(top + band, family.height));
            for (int y = 0; y < family.height; ++y) {
                const QImage expected = left_out(y - y % band) ? Blank(family.width, 1) : whole.copy(0, y, family.width, 1);
                ASSERT_EQ(expected, banded.copy(0, y, family.width, 1))
                    << "row " << y << ", bands of " << band << ", " << testing::PrintToString(drawn);
            }
        }
    }
}

// Spans written with the widest stores (masked, up to 16 words) must set the
// same pixels as the plain ones, up to each span's last word and no further.
TEST_P(TriangleMatchesQPainter, WidestStoresDrawTheSamePixelsAsPlainOnes) {
    const Family& family = GetParam();
    if (!Raster::Use_Widest_Stores(true)) GTEST_SKIP() << "no wider stores on this processor";
    Random_Corners corners(family);
    std::vector<Corners> frame;
    for (int i = 0; i < std::min(family.count, 600); ++i) frame.push_back(corners.Next());
    QImage pictures[2];
    for (const bool widest : {true, false}) {
        Raster::Use_Widest_Stores(widest);
        QImage& image = pictures[widest ? 0 : 1];
        image = Blank(family.width, family.height);
        for (std::size_t i = 0; i < frame.size(); ++i) {
            const QPoint c[3] = {frame[i][0], frame[i][1], frame[i][2]};
            Raster::Draw_Triangle(image, c, Outline - static_cast<QRgb>(i), Fill + static_cast<QRgb>(i));
        }
    }
    Raster::Use_Widest_Stores(true);
    ASSERT_EQ(Picture(pictures[1]), Picture(pictures[0]));
    ASSERT_EQ(pictures[1], pictures[0]);
}

// ---- Pixel pictures on a tiny image: fill inside, outline on the sides, nothing outside.

struct Picture_Case {
    Corners corners;
    std::string picture;
};

const Picture_Case Pictures[] = {
    // A right angle: the fill stops short of the hypotenuse, which the outline covers.
    {{QPoint(1, 1), QPoint(8, 1), QPoint(1, 6)},
     Rows({"..........",
           ".OOOOOOOO.",
           ".O####O...",
           ".O##OO....",
           ".O#O......",
           ".OO.......",
           ".O........",
           ".........."})},
    {{QPoint(1, 1), QPoint(1, 6), QPoint(8, 1)},  // the other winding fills the same
     Rows({"..........",
           ".OOOOOOOO.",
           ".O####O...",
           ".O##OO....",
           ".O#O......",
           ".OO.......",
           ".O........",
           ".........."})},
    {{QPoint(1, 1), QPoint(8, 4), QPoint(3, 7)},
     Rows({"..........",
           ".OO.......",
           ".O#OOO....",
           ".O####OO..",
           "..O####OO.",
           "..O##OO...",
           "..O#O.....",
           "...O......"})},
    // A side's pixels depend on the end it is walked from: from (9,7) to (0,3) here ...
    {{QPoint(8, 0), QPoint(9, 7), QPoint(0, 3)},
     Rows({"......OOO.",
           "...OOO##O.",
           ".OO#####O.",
           "OO######O.",
           "..OOO###O.",
           ".....OO#O.",
           ".......OO.",
           ".........."})},
    // ... and from (0,3) to (9,7) here.
    {{QPoint(8, 0), QPoint(0, 3), QPoint(9, 7)},
     Rows({"......OOO.",
           "...OOO##O.",
           ".OO#####O.",
           "OO######O.",
           "..OO####O.",
           "....OOO#O.",
           ".......OO.",
           ".........."})},
};

void PrintTo(const Picture_Case& c, std::ostream* out) { *out << testing::PrintToString(c.corners); }

class TrianglePicture : public testing::TestWithParam<Picture_Case> {};

TEST_P(TrianglePicture, SetsExactlyThesePixels) {
    QImage image = Blank(10, 8);
    Draw_Ours(image, GetParam().corners);
    EXPECT_EQ(GetParam().picture, Picture(image));
}

INSTANTIATE_TEST_SUITE_P(Tiny, TrianglePicture, testing::ValuesIn(Pictures));

TEST(Triangle, WritesOpaqueWordsWhateverTheAlphaGiven) {
    QImage image = Blank(10, 8);
    const QPoint corners[3] = {{1, 1}, {8, 1}, {1, 6}};
    Raster::Draw_Triangle(image, corners, 0x00FF0000, 0x1200FF00);
    EXPECT_EQ(Outline, image.pixel(1, 1));
    EXPECT_EQ(Fill, image.pixel(2, 2));
}

TEST(Triangle, LeavesImagesOfOtherFormatsUntouched) {
    QImage image(10, 8, QImage::Format_ARGB32);
    image.fill(Background);
    const QPoint corners[3] = {{1, 1}, {8, 1}, {1, 6}};
    Raster::Draw_Triangle(image, corners, Outline, Fill);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(Background, image.pixel(x, y)) << x << ", " << y;
}

// ---- Clipping: the image is a window into a larger buffer whose guard border must survive.

constexpr int Guard = 8, Width = 24, Height = 16;
constexpr QRgb Guard_Colour = 0xFFABCDEF;

const Corners Clipped[] = {
    {QPoint(-30, 2), QPoint(-2, 5), QPoint(-10, 14)},               // wholly left
    {QPoint(3, -9), QPoint(20, -2), QPoint(11, -20)},               // wholly above
    {QPoint(25, 3), QPoint(40, 9), QPoint(26, 15)},                 // wholly right
    {QPoint(2, 17), QPoint(22, 16), QPoint(12, 30)},                // a corner on the row below
    {QPoint(-6, 3), QPoint(9, 8), QPoint(-4, 13)},                  // across the left side
    {QPoint(18, 4), QPoint(35, 7), QPoint(20, 12)},                 // across the right side
    {QPoint(4, -7), QPoint(19, 5), QPoint(8, -1)},                  // across the top
    {QPoint(5, 10), QPoint(21, 22), QPoint(2, 19)},                 // across the bottom
    {QPoint(-1, -1), QPoint(24, -1), QPoint(-1, 16)},               // corners just outside
    {QPoint(-20000, -20000), QPoint(20000, 5), QPoint(3, 20000)},   // covers everything
    {QPoint(-20000, 8), QPoint(20000, 9), QPoint(12, 20000)},       // long sides through it
    {QPoint(-15000, -3), QPoint(15000, 18), QPoint(15001, 19)},     // a far sliver across it
    {QPoint(-5, -5), QPoint(30, 22), QPoint(-5, 22)},               // every side partly outside
    {QPoint(1, 6), QPoint(0, 15), QPoint(-2, 12)},                  // QPainter shifts a side that
    {QPoint(0, 7), QPoint(-2, 10), QPoint(3, 16)},                  // follows one leaving the image
};

class TriangleClipping : public testing::TestWithParam<Corners> {};

TEST_P(TriangleClipping, WritesOnlyInsideAndAsQPainterDoes) {
    const int stride = Width + 2 * Guard;
    std::vector<QRgb> buffer(static_cast<size_t>(stride * (Height + 2 * Guard)), Guard_Colour);
    QRgb* origin = buffer.data() + Guard * stride + Guard;
    for (int y = 0; y < Height; ++y) std::fill_n(origin + y * stride, Width, Background);
    QImage window(reinterpret_cast<uchar*>(origin), Width, Height,
                  stride * static_cast<qsizetype>(sizeof(QRgb)), QImage::Format_RGB32);
    Draw_Ours(window, GetParam());

    for (int y = -Guard; y < Height + Guard; ++y)
        for (int x = -Guard; x < Width + Guard; ++x)
            if (x < 0 || y < 0 || x >= Width || y >= Height) {
                ASSERT_EQ(Guard_Colour, origin[y * stride + x]) << "guard pixel " << x << ", " << y;
            }
    QImage reference = Blank(Width, Height);
    Draw_With_QPainter(reference, GetParam());
    EXPECT_EQ(Picture(reference), Picture(window));
}

INSTANTIATE_TEST_SUITE_P(Outside, TriangleClipping, testing::ValuesIn(Clipped));

// ---- Degenerate corners: no fill, only the outline, which is a line or a point.

const Corners Degenerate[] = {
    {QPoint(2, 3), QPoint(15, 3), QPoint(8, 3)},     // horizontal, third corner between
    {QPoint(4, 1), QPoint(4, 12), QPoint(4, 14)},    // vertical, third corner beyond
    {QPoint(1, 1), QPoint(13, 9), QPoint(7, 5)},     // diagonal
    {QPoint(2, 11), QPoint(14, 2), QPoint(2, 11)},   // two corners equal
    {QPoint(3, 4), QPoint(3, 4), QPoint(17, 12)},    // the first two equal
    {QPoint(1, 2), QPoint(16, 7), QPoint(7, 4)},     // a slope of 1/3, inexact in 16.16
    {QPoint(-9, -3), QPoint(30, 10), QPoint(12, 4)}, // reaching outside
};

class DegenerateTriangle : public testing::TestWithParam<Corners> {};

TEST_P(DegenerateTriangle, DrawsTheOutlineLineOnly) {
    QImage ours = Blank(20, 15), theirs = Blank(20, 15);
    Draw_Ours(ours, GetParam());
    Draw_With_QPainter(theirs, GetParam());
    EXPECT_EQ(std::string::npos, Picture(ours).find('#'));
    EXPECT_NE(std::string::npos, Picture(ours).find('O'));
    EXPECT_EQ(Picture(theirs), Picture(ours));
}

INSTANTIATE_TEST_SUITE_P(Lines, DegenerateTriangle, testing::ValuesIn(Degenerate));

TEST(TrianglePoint, ThreeEqualCornersDrawOnePixel) {
    QImage image = Blank(6, 4);
    Draw_Ours(image, {QPoint(2, 1), QPoint(2, 1), QPoint(2, 1)});
    EXPECT_EQ(Rows({"......",
                    "..O...",
                    "......",
                    "......"}),
              Picture(image));
}

TEST(TrianglePoint, APointOutsideDrawsNothing) {
    QImage image = Blank(6, 4);
    for (const QPoint p : {QPoint(-1, 1), QPoint(6, 1), QPoint(2, -1), QPoint(2, 4)})
        Draw_Ours(image, {p, p, p});
    EXPECT_EQ(std::string::npos, Picture(image).find('O'));
}

}  // namespace
