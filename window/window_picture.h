// Where the canvas's image lies in the window, which every presenter shows it by.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <optional>

#include "raster/canvas.h"

namespace Onscreen {

// The widget the picture is shown in, the canvas whose image holds it, where that
// image lies in the widget and at how many device pixels a widget pixel.
struct Window_Picture {
    QWidget& widget;
    Raster::Canvas& canvas;
    QRect image;       // device pixels of the widget
    double ratio = 1;  // device pixels per widget pixel
    QRgb bars = qRgb(0, 0, 0);  // the colour round the image, where the canvas does not see through

    // The widget whose window the surface's pixels lie in (itself or an
    // ancestor), or null; and that window, or 0.
    const QWidget* Native_Widget() const;
    WId Native_Window() const;
    // Where the image's top-left lies in the native window, in its pixels, or
    // nullopt where that is not a whole pixel.
    std::optional<QPoint> Image_In_Window() const;
    // Widget rectangles (logical) and the device pixels they cover.
    QRect Logical_Rect(const QRect& device) const;
    QRect Device_Rect(const QRect& logical) const;
    // Whether Qt paints the window: not while frames go another way, so Qt keeps
    // no window-sized image of its own (its backing store).
    void Qt_Paints(bool on);
};

}  // namespace Onscreen
