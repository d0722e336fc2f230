// The window's drawing surface: paints the presented image, turns Qt key events into key texts.
#include "surface/widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "surface/keys.h"
#include "surface/text.h"

namespace Surface {

std::string Key_Text(const QKeyEvent& event) {
    // The keypad reports its navigation keys only with Num Lock off or Shift
    // held; with Num Lock on it sends digits, which take the character path below.
    if (auto text = Key_Text_Of_Qt_Key(event.key())) return *std::move(text);
    const QString text = event.text();
    if (text.isEmpty()) return {};
    const int byte = To_Windows_1252(text.front().unicode());
    if (byte < 0) return {};
    return std::string(1, static_cast<char>(byte));
}

Surface_Widget::Surface_Widget(QWidget* parent, int width, int height, double dots_per_inch_y,
                               double device_pixel_ratio)
    : QWidget(parent), Canvas(width, height, dots_per_inch_y, device_pixel_ratio) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

// Between ticks the image always holds the last finished frame: every tick either
// draws a whole frame up to Redraw or draws nothing.
void Surface_Widget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // What the window system asked for (an expose, perhaps merged into a frame's
    // paint) gets all of its pixels.
    const QRegion asked = presenting_ ? event->region() - presenting_rect_ : event->region();
    for (const QRect& rect : asked) painter.drawImage(rect, Image(), Device_Rect(rect));
    if (!presenting_) return;
    // A frame: around its bands the area already shows what the image holds there.
    // Each band is copied right after it is drawn, while it is in the cache.
    presenting_->For_Each([&](const QRect& band) {
        painter.drawImage(Logical_Rect(band), Image_Through_Band(band.top() / Dirty_Bands::Band_Rows), band);
    });
}

QRect Surface_Widget::Logical_Rect(const QRect& device) const {
    const double ratio = Pixel_Ratio();
    return QRect(QPoint(static_cast<int>(std::floor(device.left() / ratio)),
                        static_cast<int>(std::floor(device.top() / ratio))),
                 QPoint(static_cast<int>(std::ceil((device.right() + 1) / ratio)) - 1,
                        static_cast<int>(std::ceil((device.bottom() + 1) / ratio)) - 1));
}

QRect Surface_Widget::Device_Rect(const QRect& logical) const {
    const double ratio = Pixel_Ratio();
    return QRect(QPoint(static_cast<int>(logical.left() * ratio), static_cast<int>(logical.top() * ratio)),
                 QPoint(static_cast<int>((logical.right() + 1) * ratio) - 1,
                        static_cast<int>((logical.bottom() + 1) * ratio) - 1));
}

void Surface_Widget::keyPressEvent(QKeyEvent* event) {
    std::string key = Key_Text(*event);
    if (!key.empty()) Put_Key(std::move(key));
    event->accept();  // every key belongs to the surface, none moves the focus or closes the dialog
}

void Surface_Widget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && On_Click) On_Click();
}

bool Surface_Widget::focusNextPrevChild(bool) { return false; }  // Tab stays here

// The window's backing store is the presented copy: one copy of the finished
// image, made now, so the screen never shows a frame in the making.
void Surface_Widget::Present(const Dirty_Bands& changed) {
    if (changed.Empty()) return;
    // One rectangle around the changed bands goes to the display server (Qt flushes
    // a many-rectangle region slowly), but only the bands are copied into it.
    QRect changed_rect;
    changed.For_Each([&](const QRect& band) { changed_rect |= band; });
    presenting_ = &changed;
    presenting_rect_ = Logical_Rect(changed_rect);
    repaint(presenting_rect_);
    presenting_ = nullptr;
}

void Surface_Widget::Take_Focus() {
    if (!hasFocus()) setFocus(Qt::OtherFocusReason);
}

}  // namespace Surface
