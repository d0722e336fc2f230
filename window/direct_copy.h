// Copies finished frame pixels straight into the image a painter draws on.
//
// A frame is presented as the rectangles of its changed bands. Under such a
// many-rectangle clip QPainter::drawImage takes Qt's span path, which runs every
// pixel through a blend buffer and costs several times a plain row copy. The
// frame's pixels are opaque 32-bit words, so when the painter's target is a
// 32-bit image at a whole-pixel offset, copying the words gives the same bytes.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>

namespace Onscreen {

// Draws source_rect of source (RGB32, opaque; or premultiplied ARGB32, under
// CompositionMode_Source) with its top-left at `at` in the
// painter's device pixels, exactly as painter.drawImage(QRectF(QRect(at,
// source_rect.size())), source, QRectF(source_rect)) would, within the painter's
// system clip. Copies the words itself when the target allows it, else calls
// drawImage.
void Copy_Image(QPainter& painter, const QImage& source, const QRect& source_rect, QPoint at);

// The same, with words copied only: false, and nothing drawn, where the target
// is not a 32-bit image at a whole-pixel offset or the painter clips or blends.
bool Copy_Words(QPainter& painter, const QImage& source, const QRect& source_rect, QPoint at);

}  // namespace Onscreen
