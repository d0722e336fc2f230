// Wayland: frames in the compositor's buffers, or painted by Qt, paced by frame callbacks.
#include "window/wayland_presenter.h"

#include <QEvent>
#include <QWindow>
#include <cmath>
#include <utility>

#include "window/wayland_buffers.h"

namespace Onscreen {

Wayland_Presenter::Wayland_Presenter(Window_Picture& picture, Qt_Paint_Presenter& qt_paint, Frame_Gate& gate,
                                     std::function<void()> frame_wanted)
    : picture_(picture), qt_paint_(qt_paint), gate_(gate), frame_wanted_(std::move(frame_wanted)) {}

Wayland_Presenter::~Wayland_Presenter() {
    if (wl_buffers_) picture_.canvas.Release_Image();  // before the memory it lies in goes
}

void Wayland_Presenter::Watch_Window(QWindow* handle) {
    handle->removeEventFilter(this);
    handle->installEventFilter(this);
}

void Wayland_Presenter::Shown() {
    if (QWindow* handle = picture_.widget.window()->windowHandle()) Watch_Window(handle);
}

// Qt delivers the update a window asked for once the compositor's frame callback
// came. A window exposed anew may lie on a new surface, which shows nothing yet.
bool Wayland_Presenter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::UpdateRequest) Frame_Callback_Came();
    if (event->type() == QEvent::Expose) Show_Whole();
    return QObject::eventFilter(watched, event);
}

// Once exposed, a frame goes whole: through our buffers or Qt's.
void Wayland_Presenter::Show_Whole() {
    whole_ = true;
    const QWindow* handle = picture_.widget.window()->windowHandle();
    if (!handle || !handle->isExposed()) return;  // no frame may go before the compositor's first configure
    if (Draws_For_Compositor()) {
        whole_ = false;
        Present_To_Compositor({}, true);
        return;
    }
    qt_paint_.Show_Whole();
}

// Ticks every 10 ms would leave the compositor's next refresh unmet now and then,
// had the last tick to wait: its frame is drawn at once, from the event loop.
void Wayland_Presenter::Frame_Callback_Came() {
    if (!gate_.Callback_Came()) return;
    QMetaObject::invokeMethod(
        this, [this] { if (frame_wanted_) frame_wanted_(); }, Qt::QueuedConnection);
}

void Wayland_Presenter::Await_Frame_Callback() {
    QWindow* handle = picture_.widget.window()->windowHandle();
    // The compositor says by a frame callback when it wants the next frame; one
    // drawn before would be replaced unseen.
    if (!handle) return;
    Watch_Window(handle);
    gate_.Await_Callback();
    handle->requestUpdate();
}

bool Wayland_Presenter::Ready() { return !(wl_buffers_ && !wl_buffers_->Free()); }

Route Wayland_Presenter::Frame_Route() const { return wl_buffers_ ? Route::Wayland_Buffers : Route::Qt_Paint; }

void Wayland_Presenter::Wait_Until_Read() {
    Turn_Buffers(picture_.canvas, wl_buffers_.get(), stale_);
}

bool Wayland_Presenter::Draws_For_Compositor() {
    Raster::Canvas& canvas = picture_.canvas;
    QWindow* handle = picture_.widget.window()->windowHandle();
    const std::optional<QPoint> origin = handle && handle->isExposed() ? picture_.Image_In_Window() : std::nullopt;
    QSize size;
    if (handle) {
        const double ratio = handle->devicePixelRatio();
        size = QSize(static_cast<int>(std::lround(handle->width() * ratio)),
                     static_cast<int>(std::lround(handle->height() * ratio)));
    }
    const QRect image(origin.value_or(QPoint()), picture_.image.size());
    if (origin && handle->frameMargins().isNull() && canvas.Allocated()) {
        if (wl_buffers_ && wl_buffers_->Window() == handle && wl_buffers_->Size() == size &&
            wl_buffers_->Image_Rect() == image && wl_buffers_->Bars() == (picture_.bars & 0xFFFFFFu)) {
            picture_.Qt_Paints(false);
            return true;
        }
        if (Draw_Into(canvas, wl_buffers_,
                      Wayland_Buffers::Create(handle, size, image, picture_.bars & 0xFFFFFFu, [this] { Frame_Callback_Came(); }))) {
            whole_ = true;
            picture_.Qt_Paints(false);
            return true;
        }
    }
    if (wl_buffers_) {  // back to memory of its own, for Qt to copy from
        Drop_Buffers(canvas, wl_buffers_);
        whole_ = true;
    }
    return false;
}

void Wayland_Presenter::Present_To_Compositor(const std::vector<QRect>& spans, bool whole) {
    // No surface now: it shows nothing, and no callback is awaited.
    if (Commit_Frame(picture_.canvas, *wl_buffers_, spans, whole)) gate_.Await_Callback();
}

// Only finished frames reach the window, so it never shows one in the making.
void Wayland_Presenter::Present(Raster::Canvas& canvas, const Raster::Dirty_Bands& changed) {
    if (Draws_For_Compositor()) {
        spans_.clear();
        canvas.For_Each_Drawn_Span(changed, [&](const QImage&, const QRect& span) { spans_.push_back(span); });
        const bool whole = whole_;
        whole_ = false;
        if (whole || !spans_.empty()) Present_To_Compositor(spans_, whole);
        return;
    }
    // Qt's Wayland backing store hands out buffers that may hold nothing of the
    // frames before (a fresh one is see-through): there every frame paints all of it.
    whole_ = false;
    qt_paint_.Present_Whole();
    Await_Frame_Callback();
}

}  // namespace Onscreen
