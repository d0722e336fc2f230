// Where the canvas's image lies in the window: native window, origin, device rectangles.
#include "window/window_picture.h"

#include <cmath>

namespace Onscreen {

const QWidget* Window_Picture::Native_Widget() const {
    return widget.internalWinId() ? &widget : widget.nativeParentWidget();
}

WId Window_Picture::Native_Window() const {
    const QWidget* native = Native_Widget();
    return native ? native->internalWinId() : 0;
}

std::optional<QPoint> Window_Picture::Image_In_Window() const {
    const QWidget* native = Native_Widget();
    if (!native) return std::nullopt;
    const QPointF at = QPointF(widget.mapTo(native, QPoint(0, 0))) * ratio;
    if (at != QPointF(at.toPoint())) return std::nullopt;
    return at.toPoint() + image.topLeft();
}

QRect Window_Picture::Logical_Rect(const QRect& device) const {
    // Qt maps a logical rectangle back to device pixels by rounding its corner and
    // its size apart, which may lose a device row or column at each edge: a margin
    // of a device pixel keeps them inside.
    const int margin = static_cast<int>(std::ceil(1 / ratio));
    return QRect(QPoint(static_cast<int>(std::floor(device.left() / ratio)) - margin,
                        static_cast<int>(std::floor(device.top() / ratio)) - margin),
                 QPoint(static_cast<int>(std::ceil((device.right() + 1) / ratio)) - 1 + margin,
                        static_cast<int>(std::ceil((device.bottom() + 1) / ratio)) - 1 + margin)) &
           widget.rect();
}

// Every device pixel the logical rectangle reaches, even in part, so that at a
// fractional scale the window's last column and row are painted too.
QRect Window_Picture::Device_Rect(const QRect& logical) const {
    return QRect(QPoint(static_cast<int>(std::floor(logical.left() * ratio)),
                        static_cast<int>(std::floor(logical.top() * ratio))),
                 QPoint(static_cast<int>(std::ceil((logical.right() + 1) * ratio)) - 1,
                        static_cast<int>(std::ceil((logical.bottom() + 1) * ratio)) - 1));
}

void Window_Picture::Qt_Paints(bool on) {
    QWidget* top = widget.window();
    if (top->updatesEnabled() != on) top->setUpdatesEnabled(on);
}

}  // namespace Onscreen
