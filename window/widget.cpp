// The window's drawing surface: shows the frames its canvas finishes, turns Qt key events into key texts.
#include "window/widget.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "raster/fit.h"
#include "surface/registry.h"
#include "window/direct_copy.h"
#include "window/keys.h"
#include "window/wayland_buffers.h"
#include "window/x_shared_image.h"
#include "window/x_visibility.h"

namespace Onscreen {

namespace {

// A compositor sends no frame callback for a window it does not show; past this
// the clock draws again, in case it never sends one.
constexpr int Longest_Frame_Wait_Ms = 1000;

}  // namespace

Surface_Widget::Surface_Widget(QWidget* parent, int width, int height, double dots_per_inch_y,
                               double device_pixel_ratio)
    : QWidget(parent), canvas_(width, height, dots_per_inch_y, device_pixel_ratio, this),
      view_ratio_(canvas_.Pixel_Ratio()) {
    image_rect_ = QRect(QPoint(0, 0), canvas_.Image().size());  // now that the window's state is made
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    wayland_ = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    frame_wait_.setSingleShot(true);
    frame_wait_.setInterval(Longest_Frame_Wait_Ms);
    connect(&frame_wait_, &QTimer::timeout, this, [this] { awaiting_frame_ = false; });
    pointer_timer_.setSingleShot(true);
    connect(&pointer_timer_, &QTimer::timeout, this, [this] { setCursor(Qt::BlankCursor); });
}

Surface_Widget::~Surface_Widget() {
    Surface::Unregister(this);
    if (x_image_ || wl_buffers_) canvas_.Release_Image();  // before the memory it lies in goes
}

void Surface_Widget::Fit(int scene_width, int scene_height) {
    scene_ = QSize(std::max(scene_width, 1), std::max(scene_height, 1));
    Refit();
}

void Surface_Widget::Refit() {
    whole_ = true;
    if (scene_.isEmpty()) return;
    const double ratio = devicePixelRatioF();
    const QSize target(static_cast<int>(std::lround(width() * ratio)),
                       static_cast<int>(std::lround(height() * ratio)));
    const Raster::Fitting fitting = Raster::Fit_Into(scene_, target);
    view_ratio_ = ratio;
    if (fitting.Ratio != canvas_.Pixel_Ratio() || fitting.Image.size() != image_rect_.size()) {
        frame_kept_ = false;  // the image is blank until the next frame
        const bool shared = x_image_ != nullptr;
        if (shared) {  // anew, at the new size: the old memory goes before the new comes
            x_image_.reset();
            canvas_.Release_Image();
        }
        canvas_.Reshape(scene_.width(), scene_.height(), fitting.Ratio);
        if (shared) Share_Image(false);
    }
    image_rect_ = fitting.Image;
    if (wayland_) {  // once exposed, a frame goes whole: through our buffers or Qt's
        Show_Whole_On_Wayland();
        return;
    }
    if (!Send_Whole()) {
        Qt_Paints(true);
        update();
    }
}

void Surface_Widget::resizeEvent(QResizeEvent*) { Refit(); }

// On a screen of another scale the picture is drawn afresh at that resolution;
// Qt sends no resize, as the logical size stays.
bool Surface_Widget::event(QEvent* event) {
    if (event->type() == QEvent::ScreenChangeInternal) Refit();
    return QWidget::event(event);
}

// Qt delivers the update a window asked for once the compositor's frame callback
// came. A window exposed anew may lie on a new surface, which shows nothing yet.
bool Surface_Widget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::UpdateRequest) Frame_Callback_Came();
    if (event->type() == QEvent::Expose && wayland_) Show_Whole_On_Wayland();
    return QWidget::eventFilter(watched, event);
}

void Surface_Widget::Show_Whole_On_Wayland() {
    whole_ = true;
    const QWindow* handle = window()->windowHandle();
    if (!handle || !handle->isExposed()) return;  // no frame may go before the compositor's first configure
    if (Draws_For_Compositor()) {
        whole_ = false;
        Present_To_Compositor({}, true);
        return;
    }
    Qt_Paints(true);
    update();
}

// Ticks every 10 ms would leave the compositor's next refresh unmet now and then,
// had the last tick to wait: its frame is drawn at once, from the event loop.
void Surface_Widget::Frame_Callback_Came() {
    awaiting_frame_ = false;
    frame_wait_.stop();
    if (!frame_missed_) return;
    frame_missed_ = false;
    QMetaObject::invokeMethod(
        this, [this] { if (On_Frame_Wanted) On_Frame_Wanted(); }, Qt::QueuedConnection);
}

void Surface_Widget::Await_Frame_Callback() {
    QWindow* handle = window()->windowHandle();
    // A Wayland compositor says by a frame callback when it wants the next frame;
    // one drawn before would be replaced unseen.
    if (!wayland_ || !handle) return;
    handle->removeEventFilter(this);  // once, though the window may have been made anew
    handle->installEventFilter(this);
    awaiting_frame_ = true;
    handle->requestUpdate();
    frame_wait_.start();
}

void Surface_Widget::showEvent(QShowEvent*) {
    if (wayland_ && window()->windowHandle()) {
        window()->windowHandle()->removeEventFilter(this);  // once, though the window may have been made anew
        window()->windowHandle()->installEventFilter(this);
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    if (!x_visibility_)
        x_visibility_ = std::make_unique<X_Visibility>([this](bool covered) {
            if (covered) frame_kept_ = false;  // uncovered, the next tick draws what the state says then
        });
    x_visibility_->Watch(window()->winId());
    const bool first = !shown_;
    shown_ = true;
    Share_Image(!first);  // nothing drawn before the first show
    whole_ = true;        // a window shown (or made) anew holds nothing of ours, however its exposes came
}

const QWidget* Surface_Widget::Native_Widget() const {
    return internalWinId() ? this : nativeParentWidget();
}

std::optional<QPoint> Surface_Widget::Image_In_Window() const {
    const QWidget* native = Native_Widget();
    if (!native) return std::nullopt;
    const QPointF at = QPointF(mapTo(native, QPoint(0, 0))) * view_ratio_;
    if (at != QPointF(at.toPoint())) return std::nullopt;
    return at.toPoint() + image_rect_.topLeft();
}

WId Surface_Widget::Native_Window() const {
    const QWidget* native = Native_Widget();
    return native ? native->internalWinId() : 0;
}

void Surface_Widget::Share_Image(bool keep_picture) {
    const QSize size = canvas_.Image().size();
    std::unique_ptr<X_Shared_Image> shared;
    bool released = false;
    if (shown_ && canvas_.Allocated() && Native_Window() != 0) {
        if (!keep_picture) {
            x_image_.reset();
            canvas_.Release_Image();
            released = true;
        }
        // Where the server asks for part of the window again, it is sent anew from the canvas.
        shared = X_Shared_Image::Create(Native_Window(), size, [this] {
            if (!Send_Whole()) {
                Qt_Paints(true);
                update();
            }
        });
    }
    if (shared && keep_picture) {
        canvas_.Replace_Image(shared->Make_Image());
    } else if (shared) {
        canvas_.Adopt_Image(shared->Make_Image());
    } else if (released || x_image_) {  // back to memory of its own
        QImage own(size, QImage::Format_RGB32);
        if (own.isNull()) canvas_.Release_Image();
        if (keep_picture) canvas_.Replace_Image(std::move(own));
        else canvas_.Adopt_Image(std::move(own));
    }
    if (!keep_picture) {
        frame_kept_ = false;
        whole_ = true;
    }
    x_image_ = std::move(shared);  // the old memory is no longer drawn into
}

bool Surface_Widget::Send_Whole() {
    if (!x_image_ || x_image_->Window() != Native_Window() || !canvas_.Draws_Into(x_image_->Memory())) return false;
    const std::optional<QPoint> origin = Image_In_Window();
    if (!origin) return false;
    Qt_Paints(false);
    const QSize image = canvas_.Image().size();
    x_image_->Send(QRect(QPoint(0, 0), image), *origin);
    const QRect widget(*origin - image_rect_.topLeft(), Device_Rect(rect()).size());
    for (const QRect& bar : QRegion(widget) - QRect(*origin, image)) x_image_->Fill_Black(bar);
    x_image_->Flush();
    canvas_.Image_Sent();
    return true;
}

void Surface_Widget::Qt_Paints(bool on) {
    QWidget* top = window();
    if (top->updatesEnabled() != on) top->setUpdatesEnabled(on);
}

void Surface_Widget::Wait_Until_Read() {
    if (x_image_) x_image_->Wait_Read();
    // The compositor may read the buffer just sent: the frame goes into another.
    if (wl_buffers_ && wl_buffers_->Turn_Due() && canvas_.Draws_Into(wl_buffers_->Memory())) {
        QImage next = wl_buffers_->Turn(stale_);
        if (!next.isNull()) canvas_.Swap_Image(std::move(next), stale_);
    }
}

bool Surface_Widget::Draws_For_Compositor() {
    if (!wayland_) return false;
    QWindow* handle = window()->windowHandle();
    const std::optional<QPoint> origin = handle && handle->isExposed() ? Image_In_Window() : std::nullopt;
    QSize size;
    if (handle) {
        const double ratio = handle->devicePixelRatio();
        size = QSize(static_cast<int>(std::lround(handle->width() * ratio)),
                     static_cast<int>(std::lround(handle->height() * ratio)));
    }
    const QRect image(origin.value_or(QPoint()), image_rect_.size());
    if (origin && handle->frameMargins().isNull() && canvas_.Allocated()) {
        if (wl_buffers_ && wl_buffers_->Window() == handle && wl_buffers_->Size() == size &&
            wl_buffers_->Image_Rect() == image) {
            Qt_Paints(false);
            return true;
        }
        std::unique_ptr<Wayland_Buffers> made =
            Wayland_Buffers::Create(handle, size, image, [this] { Frame_Callback_Came(); });
        if (made) canvas_.Replace_Image(made->Image());
        if (made && canvas_.Draws_Into(made->Memory())) {
            wl_buffers_ = std::move(made);  // the old ones are no longer drawn into
            whole_ = true;
            Qt_Paints(false);
            return true;
        }
    }
    if (wl_buffers_) {  // back to memory of its own, for Qt to copy from
        if (canvas_.Draws_Into(wl_buffers_->Memory())) {
            QImage own(canvas_.Image().size(), QImage::Format_RGB32);
            if (own.isNull()) canvas_.Release_Image();
            canvas_.Replace_Image(std::move(own));
        }
        wl_buffers_.reset();
        whole_ = true;
    }
    return false;
}

void Surface_Widget::Present_To_Compositor(const std::vector<QRect>& spans, bool whole) {
    if (whole) canvas_.Image();  // every band drawn, not just the changed ones
    if (!wl_buffers_->Present(spans, whole)) return;  // no surface now: it shows nothing
    canvas_.Image_Sent();
    awaiting_frame_ = true;
    frame_wait_.start();
}

void Surface_Widget::Set_Input(bool on) {
    input_ = on;
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

void Surface_Widget::Hide_Idle_Pointer(int idle_ms) {
    setMouseTracking(true);
    pointer_timer_.start(idle_ms);
}

void Surface_Widget::mouseMoveEvent(QMouseEvent*) {
    if (!hasMouseTracking()) return;
    unsetCursor();
    pointer_timer_.start();
}

bool Surface_Widget::Seen() const {
    const QWindow* handle = window()->windowHandle();
    const bool seen = handle && handle->isExposed() && !awaiting_frame_ &&
                      !(x_visibility_ && x_visibility_->Covered()) && !Awaiting_Screen() && Frame_Due() &&
                      !(wl_buffers_ && !wl_buffers_->Free());
    if (!seen && awaiting_frame_) frame_missed_ = true;
    return seen;
}

bool Surface_Widget::Presents() const { return x_image_ && x_image_->Paces(); }

bool Surface_Widget::Awaiting_Screen() const { return x_image_ && x_image_->Presenting(); }

void Surface_Widget::Cap_Frames(int per_second) {
    frame_gap_ms_ = 1000.0 / std::clamp(per_second, 1, 100);
    next_frame_ms_ = 0;
    frame_clock_.start();
}

bool Surface_Widget::Frame_Due() const {
    return frame_gap_ms_ == 0 || static_cast<double>(frame_clock_.nsecsElapsed()) / 1e6 >= next_frame_ms_;
}

// The cap's times go on from where the last one was due, so ticks every 10 ms
// still give 30 frames a second for 30; a clock long unseen starts afresh.
void Surface_Widget::Note_Frame() {
    if (frame_gap_ms_ == 0) return;
    const double now = static_cast<double>(frame_clock_.nsecsElapsed()) / 1e6;
    next_frame_ms_ = now - next_frame_ms_ > frame_gap_ms_ ? now + frame_gap_ms_ : next_frame_ms_ + frame_gap_ms_;
}

// Between ticks the image always holds the last finished frame: every tick either
// draws a whole frame up to Redraw or draws nothing.
void Surface_Widget::paintEvent(QPaintEvent* event) {
    QBackingStore* store = backingStore();
    if (!store || !store->paintDevice() || !store->paintDevice()->paintEngine()) {
        if (On_Paint_Failure) On_Paint_Failure();
        return;
    }
    QPainter painter(this);
    // Device pixels, where the image's land one for one. QPainter applies no ratio
    // below 1: whatever it applied is undone.
    const double applied = painter.deviceTransform().m11();
    painter.scale(1 / applied, 1 / applied);
    // What the window system asked for (an expose, perhaps merged into a frame's
    // paint) gets all of its pixels.
    const QRegion asked = presenting_ ? event->region() - presenting_region_ : event->region();
    for (const QRect& rect : asked) Paint_Device(painter, Device_Rect(rect));
    if (!presenting_) return;
    // A frame: around its spans the area already shows what the image holds there.
    canvas_.For_Each_Drawn_Span(*presenting_, [&](const QImage& image, const QRect& span) {
        Copy_Image(painter, image, span, span.topLeft() + image_rect_.topLeft());
    });
}

void Surface_Widget::Paint_Device(QPainter& painter, const QRect& device) {
    const QRect inside = device & image_rect_;
    if (!inside.isEmpty())
        Copy_Image(painter, canvas_.Image(), inside.translated(-image_rect_.topLeft()), inside.topLeft());
    if (inside != device)
        for (const QRect& bar : QRegion(device) - image_rect_) painter.fillRect(bar, Qt::black);
}

QRect Surface_Widget::Logical_Rect(const QRect& device) const {
    const double ratio = view_ratio_;
    // Qt maps a logical rectangle back to device pixels by rounding its corner and
    // its size apart, which may lose a device row or column at each edge: a margin
    // of a device pixel keeps them inside.
    const int margin = static_cast<int>(std::ceil(1 / ratio));
    return QRect(QPoint(static_cast<int>(std::floor(device.left() / ratio)) - margin,
                        static_cast<int>(std::floor(device.top() / ratio)) - margin),
                 QPoint(static_cast<int>(std::ceil((device.right() + 1) / ratio)) - 1 + margin,
                        static_cast<int>(std::ceil((device.bottom() + 1) / ratio)) - 1 + margin)) &
           rect();
}

// Every device pixel the logical rectangle reaches, even in part, so that at a
// fractional scale the window's last column and row are painted too.
QRect Surface_Widget::Device_Rect(const QRect& logical) const {
    const double ratio = view_ratio_;
    return QRect(QPoint(static_cast<int>(std::floor(logical.left() * ratio)),
                        static_cast<int>(std::floor(logical.top() * ratio))),
                 QPoint(static_cast<int>(std::ceil((logical.right() + 1) * ratio)) - 1,
                        static_cast<int>(std::ceil((logical.bottom() + 1) * ratio)) - 1));
}

void Surface_Widget::keyPressEvent(QKeyEvent* event) {
    if (!input_) {
        event->ignore();
        return;
    }
    std::string key = Key_Text(*event);
    if (!key.empty()) canvas_.Put_Key(std::move(key));
    event->accept();  // every key belongs to the surface, none moves the focus or closes the dialog
}

void Surface_Widget::mousePressEvent(QMouseEvent* event) {
    if (input_ && event->button() == Qt::LeftButton && On_Click) On_Click();
}

bool Surface_Widget::focusNextPrevChild(bool) { return false; }  // Tab stays here

// Only finished frames reach the window, so it never shows one in the making: on
// X11 the server copies the changed spans from the shared image (and the next
// frame's drawing waits until it has), elsewhere they are copied into Qt's
// backing store now.
void Surface_Widget::Collect_Spans(Raster::Canvas& canvas, const Raster::Dirty_Bands& changed) {
    spans_.clear();
    canvas.For_Each_Drawn_Span(changed, [&](const QImage&, const QRect& span) { spans_.push_back(span); });
}

void Surface_Widget::Present(Raster::Canvas& canvas, const Raster::Dirty_Bands& changed) {
    frame_kept_ = true;
    frame_missed_ = false;
    Note_Frame();
    if (Draws_For_Compositor()) {
        Collect_Spans(canvas, changed);
        const bool whole = whole_;
        whole_ = false;
        if (whole || !spans_.empty()) Present_To_Compositor(spans_, whole);
        return;
    }
    if (x_image_ && x_image_->Window() != Native_Window()) {  // Qt made the window anew: it holds nothing yet
        Share_Image();
        whole_ = true;
    }
    // A new or resized window: its buffer may hold nothing of ours yet. Qt's Wayland
    // backing store hands out buffers that may hold nothing of the frames before (a
    // fresh one is see-through): there every frame paints all of it.
    if (whole_ || wayland_) {
        whole_ = false;
        if (Send_Whole()) return;
        Qt_Paints(true);
        repaint();
        Await_Frame_Callback();
        return;
    }
    if (changed.Empty()) return;
    if (x_image_) {
        const std::optional<QPoint> origin = Image_In_Window();
        if (origin && canvas.Draws_Into(x_image_->Memory())) {
            Collect_Spans(canvas, changed);
            if (x_image_->Paces()) {  // at the next refresh; no frame is drawn until the screen has it
                x_image_->Present_Spans(spans_, *origin);
                return;
            }
            x_image_->Send_Spans(spans_, *origin);
            x_image_->Flush();
            canvas_.Image_Sent();  // the next change to the image waits until the server has read it
            return;
        }
    }
    // Each changed span of a band goes to the display server as a rectangle of its
    // own, so it copies only those and not what lies between the status line, the
    // help text and the sign. (Qt joins spans of the same columns in adjacent bands.)
    Qt_Paints(true);
    presenting_region_ = QRegion();
    changed.For_Each([&](const QRect& span) {
        presenting_region_ += Logical_Rect(span.translated(image_rect_.topLeft()));
    });
    presenting_ = &changed;
    repaint(presenting_region_);
    presenting_ = nullptr;
}

void Surface_Widget::Take_Focus() {
    if (input_ && !hasFocus()) setFocus(Qt::OtherFocusReason);
}

}  // namespace Onscreen
