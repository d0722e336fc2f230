// Row copies into the image a QPainter paints, for the frame's many-band presents.
#include "window/direct_copy.h"

#include <QPaintEngine>
#include <QRegion>
#include <QTransform>
#include <cmath>
#include <cstring>

namespace Onscreen {

namespace {

// Formats whose opaque pixels are the same 0xFFRRGGBB words as RGB32's.
bool Same_Words(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

bool Copy_Words(QPainter& painter, const QImage& source, const QRect& source_rect, QPoint at) {
    QPaintEngine* engine = painter.paintEngine();
    const bool opaque = source.format() == QImage::Format_RGB32;
    if (!engine || engine->type() != QPaintEngine::Raster ||
        (!opaque && source.format() != QImage::Format_ARGB32_Premultiplied))
        return false;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return false;
    const auto* target = static_cast<const QImage*>(device);
    // A shared image would be copied on the first write, away from the buffer the
    // painter (and the window system) reads: only an unshared one is written here.
    // Opaque words land as they are drawn over anything; premultiplied ones only
    // replace pixels of their own format.
    const QPainter::CompositionMode mode = painter.compositionMode();
    const bool replaces = opaque ? mode == QPainter::CompositionMode_SourceOver || mode == QPainter::CompositionMode_Source
                                 : mode == QPainter::CompositionMode_Source &&
                                       target->format() == QImage::Format_ARGB32_Premultiplied;
    if (!Same_Words(target->format()) || !target->isDetached() || painter.hasClipping() || !replaces ||
        painter.opacity() != 1.0)
        return false;
    // Only a shift by whole pixels maps source words one for one onto target words.
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate) return false;
    const double dx = transform.dx(), dy = transform.dy();
    if (dx != std::floor(dx) || dy != std::floor(dy) || std::abs(dx) > 1e6 || std::abs(dy) > 1e6) return false;

    const QRect from = source_rect & source.rect();
    const QPoint shift = at - source_rect.topLeft() + QPoint(static_cast<int>(dx), static_cast<int>(dy));
    const QRect wanted = from.translated(shift) & target->rect();
    const QRegion clip = engine->systemClip();
    const auto copy = [&](const QRect& to) {
        for (int y = to.top(); y <= to.bottom(); ++y)
            std::memcpy(reinterpret_cast<QRgb*>(const_cast<uchar*>(target->constScanLine(y))) + to.left(),
                        reinterpret_cast<const QRgb*>(source.constScanLine(y - shift.y())) + to.left() - shift.x(),
                        static_cast<size_t>(to.width()) * sizeof(QRgb));
    };
    if (clip.isEmpty()) {  // no system clip: the whole device may be drawn on
        if (!wanted.isEmpty()) copy(wanted);
        return true;
    }
    // A region's rectangles run top to bottom: only those level with `wanted` can meet it.
    for (const QRect& part : clip) {
        if (part.bottom() < wanted.top()) continue;
        if (part.top() > wanted.bottom()) break;
        const QRect to = wanted & part;
        if (!to.isEmpty()) copy(to);
    }
    return true;
}

void Copy_Image(QPainter& painter, const QImage& source, const QRect& source_rect, QPoint at) {
    if (Copy_Words(painter, source, source_rect, at)) return;
    painter.drawImage(QRectF(QRect(at, source_rect.size())), source, QRectF(source_rect));
}

}  // namespace Onscreen
