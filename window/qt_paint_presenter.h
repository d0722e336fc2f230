// Frames painted by Qt into its backing store: where no other way is open, and
// the way the other presenters fall back to.
#pragma once

#include <QPainter>
#include <QRegion>

#include "window/presenter.h"
#include "window/window_picture.h"

namespace Onscreen {

class Qt_Paint_Presenter : public Presenter {
public:
    explicit Qt_Paint_Presenter(Window_Picture& picture) : picture_(picture) {}

    void Present(Raster::Canvas& canvas, const Raster::Dirty_Bands& changed) override;
    void Want_Whole() override { whole_ = true; }
    void Show_Whole() override;
    Route Frame_Route() const override { return Route::Qt_Paint; }

    // For a presenter that hands a frame on: all of the window painted now, or
    // only the changed spans of the image.
    void Present_Whole();
    void Present_Spans(const Raster::Dirty_Bands& changed);
    // The widget's paint: what the window system asked for (an expose, perhaps
    // merged into a frame's paint) gets all of its pixels, a frame's spans theirs.
    void Paint(QPainter& painter, const QRegion& asked);

private:
    // Paints the device rectangle: the image where it lies, black around it.
    void Paint_Device(QPainter& painter, const QRect& device);

    Window_Picture& picture_;
    const Raster::Dirty_Bands* presenting_ = nullptr;  // the changed spans of the frame being presented
    QRegion presenting_region_;                        // and the rectangles they make, logical
    bool whole_ = true;  // the next present repaints everything, bars too
};

}  // namespace Onscreen
