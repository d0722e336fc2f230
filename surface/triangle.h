// A fast flat triangle straight into RGB32 pixels, drawn as QPainter draws it.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRgb>

namespace Surface {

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

}  // namespace Surface
