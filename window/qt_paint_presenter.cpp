// Frames painted by Qt into its backing store, the changed spans only where it can.
#include "window/qt_paint_presenter.h"

#include "window/direct_copy.h"

namespace Onscreen {

void Qt_Paint_Presenter::Present(Raster::Canvas&, const Raster::Dirty_Bands& changed) {
    if (whole_) {  // a new or resized window: its buffer may hold nothing of ours yet
        whole_ = false;
        Present_Whole();
        return;
    }
    if (!changed.Empty()) Present_Spans(changed);
}

void Qt_Paint_Presenter::Show_Whole() {
    picture_.Qt_Paints(true);
    picture_.widget.update();
}

void Qt_Paint_Presenter::Present_Whole() {
    picture_.Qt_Paints(true);
    picture_.widget.repaint();
}

// Each changed span of a band goes to the display server as a rectangle of its
// own, so it copies only those and not what lies between the status line, the
// help text and the sign. (Qt joins spans of the same columns in adjacent bands.)
void Qt_Paint_Presenter::Present_Spans(const Raster::Dirty_Bands& changed) {
    picture_.Qt_Paints(true);
    presenting_region_ = QRegion();
    changed.For_Each([&](const QRect& span) {
        presenting_region_ += picture_.Logical_Rect(span.translated(picture_.image.topLeft()));
    });
    presenting_ = &changed;
    picture_.widget.repaint(presenting_region_);
    presenting_ = nullptr;
}

// Between ticks the image always holds the last finished frame: every tick either
// draws a whole frame up to Redraw or draws nothing.
void Qt_Paint_Presenter::Paint(QPainter& painter, const QRegion& asked) {
    // Device pixels, where the image's land one for one. QPainter applies no ratio
    // below 1: whatever it applied is undone.
    const double applied = painter.deviceTransform().m11();
    painter.scale(1 / applied, 1 / applied);
    // A see-through image replaces what the window held, its transparent pixels too.
    if (picture_.canvas.Sees_Through()) painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRegion rest = presenting_ ? asked - presenting_region_ : asked;
    for (const QRect& rect : rest) Paint_Device(painter, picture_.Device_Rect(rect));
    if (!presenting_) return;
    // A frame: around its spans the area already shows what the image holds there.
    const QPoint origin = picture_.image.topLeft();
    picture_.canvas.For_Each_Drawn_Span(*presenting_, [&](const QImage& image, const QRect& span) {
        Copy_Image(painter, image, span, span.topLeft() + origin);
    });
}

void Qt_Paint_Presenter::Paint_Device(QPainter& painter, const QRect& device) {
    const QRect& image_rect = picture_.image;
    const QRect inside = device & image_rect;
    if (!inside.isEmpty())
        Copy_Image(painter, picture_.canvas.Image(), inside.translated(-image_rect.topLeft()), inside.topLeft());
    if (inside != device)
        for (const QRect& bar : QRegion(device) - image_rect)
            painter.fillRect(bar, picture_.canvas.Sees_Through() ? QColor(Qt::transparent) : QColor(picture_.bars));
}

}  // namespace Onscreen
