// A fast flat triangle straight into RGB32 pixels, drawn as QPainter draws it.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <cstdint>

namespace Raster {

// Fills the triangle with `fill` and outlines it one pixel wide with `outline`,
// writing 0xFFRRGGBB words into `image`, which must be QImage::Format_RGB32 and
// not shared (any other format, or a null image, is left untouched). Both colours
// are 0xRRGGBB; their alpha byte is ignored.
//
// Corners are integer pixels, origin top-left, y down; they may lie anywhere
// within about ±20,000 pixels of the image (corners farther than 1,000,000 from
// the origin draw nothing). Only pixels inside the image are written; the cost is
// proportional to the covered area plus the visible height, and next to nothing
// for a triangle wholly outside. Either winding fills the interior.
//
// The pixels are those of QPainter::drawPolygon on the same three points, aliased,
// with QPen(outline, 0) and brush `fill` (as measured against Qt 6.4): the fill takes
// the pixels whose centres lie inside (left edge exclusive, right inclusive, in
// QPainter's 16.16 fixed point), the outline is QPainter's cosmetic line with its
// joins. Collinear corners draw the outline alone; three equal corners draw that one
// pixel, where QPainter draws nothing.
void Draw_Triangle(QImage& image, const QPoint (&corners)[3], QRgb outline, QRgb fill);

// An RGB32 image's words, so pixels are written without a QImage call each.
struct Pixel_Rows {
    uint32_t* bits = nullptr;
    qsizetype stride = 0;  // words per row
    int width = 0, height = 0;

    // The words of an RGB32 image (detached, so writing them changes only this image).
    static Pixel_Rows Of(QImage& image) {
        return {reinterpret_cast<uint32_t*>(image.bits()), image.bytesPerLine() / 4, image.width(),
                image.height()};
    }

    uint32_t* Row(int y) const { return bits + y * stride; }
};

// The same triangle worked out once and then written a band of rows at a time,
// so that a frame can be drawn band by band while each band is in the cache.
struct Triangle_Plan {
    // Fill rows [begin, end) between two edges given at row begin, in QPainter's 16.16 steps.
    struct Section {
        int begin, end;
        int64_t a_x, a_step, b_x, b_step;
    };
    // Outline pixels k in [begin, end): major m + k, minor (n + k * inc) >> 16;
    // `next` is where a run along rows has got to.
    struct Run {
        int m;
        bool vertical;
        int64_t n, inc, begin, end, next;
    };
    uint32_t fill = 0, outline = 0;  // opaque words
    Section sections[2];  // the first section_count are set; left unset, so a plan is cheap to make
    Run runs[3];          // the first run_count
    int section_count = 0, run_count = 0;
    int top = 0, bottom = 0;  // its pixels lie in rows [top, bottom) of the image
};

// Plans the pixels Draw_Triangle would write into an image of `rows`' size;
// false when none of them is inside it.
bool Plan_Triangle(const Pixel_Rows& rows, const QPoint (&corners)[3], QRgb outline, QRgb fill,
                   Triangle_Plan& plan);

// Writes the planned pixels in rows [row_begin, row_end). A plan is drawn by
// bands in order from the top; its pixels in the rows drawn then come out exactly
// as Draw_Triangle's. Rows between bands may be left out: nothing is written there.
void Draw_Plan_Rows(const Pixel_Rows& rows, Triangle_Plan& plan, int row_begin, int row_end);

}  // namespace Raster
