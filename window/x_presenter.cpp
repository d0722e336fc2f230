// X11: frames from the canvas's shared image, by X Present or copied as they come.
#include "window/x_presenter.h"

#include <utility>

#include "window/x_shared_image.h"
#include "window/x_visibility.h"

namespace Onscreen {

X_Presenter::X_Presenter(Window_Picture& picture, Qt_Paint_Presenter& qt_paint, std::function<void()> frame_lost,
                         std::function<void()> frame_wanted)
    : picture_(picture), qt_paint_(qt_paint), frame_lost_(std::move(frame_lost)),
      frame_wanted_(std::move(frame_wanted)) {}

X_Presenter::~X_Presenter() {
    if (x_image_) picture_.canvas.Release_Image();  // before the memory it lies in goes
}

void X_Presenter::Reshape(Raster::Canvas& canvas, int width, int height, double device_pixel_ratio) {
    const bool shared = x_image_ != nullptr;
    stale_ = Frame_In_Flight() ? x_image_->Serial() : 0;
    if (shared) {  // anew, at the new size: the old memory goes before the new comes
        x_image_.reset();
        canvas.Release_Image();
    }
    canvas.Reshape(width, height, device_pixel_ratio);
    if (shared) Share_Image(false, stale_);
}

void X_Presenter::Show_Whole() {
    const uint32_t stale = std::exchange(stale_, 0);
    Send_Or_Paint_Whole();
    Whole_Again_After(stale != 0 ? stale : Frame_In_Flight() ? x_image_->Serial() : 0);
}

void X_Presenter::Whole_Again_After(uint32_t stale) {
    if (stale == 0 || !x_image_) return;
    // Queued: the word comes in the middle of the X server's events.
    x_image_->When_Landed(stale, [this] {
        QMetaObject::invokeMethod(&picture_.widget, [this] { Send_Or_Paint_Whole(); }, Qt::QueuedConnection);
    });
}

void X_Presenter::Send_Or_Paint_Whole() {
    if (!Send_Whole()) qt_paint_.Show_Whole();
}

void X_Presenter::Shown() {
    if (!x_visibility_)
        x_visibility_ = std::make_unique<X_Visibility>([this](bool covered) {
            if (covered) frame_lost_();  // uncovered, the next tick draws what the state says then
            else Frame_Wanted_Later();
        });
    x_visibility_->Watch(picture_.widget.window()->winId());
    const bool first = !shown_;
    shown_ = true;
    Share_Image(!first);  // nothing drawn before the first show
    whole_ = true;        // a window shown (or made) anew holds nothing of ours, however its exposes came
}

// Queued: the word comes in the middle of the X server's events, and is acted on in the same wake.
void X_Presenter::Frame_Wanted_Later() {
    QMetaObject::invokeMethod(&picture_.widget, [this] { if (frame_wanted_) frame_wanted_(); }, Qt::QueuedConnection);
}

bool X_Presenter::Covered() const { return x_visibility_ && x_visibility_->Covered(); }

Route X_Presenter::Frame_Route() const {
    if (!x_image_) return Route::Qt_Paint;
    return x_image_->Paces() ? Route::X_Paced : Route::X_Shared;
}

bool X_Presenter::Frame_In_Flight() const { return x_image_ && x_image_->Paced_In_Flight(); }

void X_Presenter::Share_Image(bool keep_picture, uint32_t stale) {
    Raster::Canvas& canvas = picture_.canvas;
    const QSize size = canvas.Image().size();
    const WId window = picture_.Native_Window();
    std::unique_ptr<X_Shared_Image> shared;
    bool released = false;
    if (shown_ && canvas.Allocated() && window != 0) {
        if (!keep_picture) {
            x_image_.reset();
            canvas.Release_Image();
            released = true;
        }
        // Where the server asks for part of the window again, it is sent anew from the canvas.
        shared = X_Shared_Image::Create(window, size, [this] { Send_Or_Paint_Whole(); }, stale);
        if (shared) shared->When_Shown([this] { Frame_Wanted_Later(); });
    }
    if (shared && keep_picture) {
        canvas.Replace_Image(shared->Make_Image());
    } else if (shared) {
        canvas.Adopt_Image(shared->Make_Image());
    } else if (released || x_image_) {  // back to memory of its own
        QImage own(size, QImage::Format_RGB32);
        if (own.isNull()) canvas.Release_Image();
        if (keep_picture) canvas.Replace_Image(std::move(own));
        else canvas.Adopt_Image(std::move(own));
    }
    if (!keep_picture) {
        frame_lost_();
        whole_ = true;
    }
    x_image_ = std::move(shared);  // the old memory is no longer drawn into
}

bool X_Presenter::Send_Whole() {
    Raster::Canvas& canvas = picture_.canvas;
    if (!x_image_ || x_image_->Window() != picture_.Native_Window() || !canvas.Draws_Into(x_image_->Memory()))
        return false;
    const std::optional<QPoint> origin = picture_.Image_In_Window();
    if (!origin) return false;
    picture_.Qt_Paints(false);
    const QSize image = canvas.Image().size();
    x_image_->Send(QRect(QPoint(0, 0), image), *origin);
    const QRect widget(*origin - picture_.image.topLeft(), picture_.Device_Rect(picture_.widget.rect()).size());
    for (const QRect& bar : QRegion(widget) - QRect(*origin, image)) x_image_->Fill(bar, picture_.bars);
    x_image_->Flush();
    canvas.Image_Sent();
    return true;
}

void X_Presenter::Wait_Until_Read() {
    if (x_image_) x_image_->Wait_Read();
}

// Only finished frames reach the window, so it never shows one in the making: the
// server copies the changed spans from the shared image, and the next frame's
// drawing waits until it has.
void X_Presenter::Present(Raster::Canvas& canvas, const Raster::Dirty_Bands& changed) {
    if (x_image_ && x_image_->Window() != picture_.Native_Window()) {  // Qt made the window anew: it holds nothing yet
        Share_Image();
        whole_ = true;
    }
    if (whole_) {  // a new or resized window: it may hold nothing of ours yet
        whole_ = false;
        if (!Send_Whole()) qt_paint_.Present_Whole();
        return;
    }
    if (changed.Empty()) return;
    if (x_image_) {
        const std::optional<QPoint> origin = picture_.Image_In_Window();
        if (origin && canvas.Draws_Into(x_image_->Memory())) {
            spans_.clear();
            canvas.For_Each_Drawn_Span(changed, [&](const QImage&, const QRect& span) { spans_.push_back(span); });
            // Frames that come one a refresh go at the next refresh, and none is drawn
            // until the screen has it; one after a pause (a still clock's, a capped
            // one's) is copied at once, which costs no word back and no wake.
            constexpr qint64 pacing_gap_ms = 50;
            const bool pacing = sent_.isValid() && sent_.elapsed() < pacing_gap_ms;
            sent_.start();
            if (x_image_->Paces() && pacing) {
                x_image_->Send_Paced(spans_, *origin);
                return;
            }
            x_image_->Send_Spans(spans_, *origin);
            x_image_->Flush();
            canvas.Image_Sent();  // the next change to the image waits until the server has read it
            return;
        }
    }
    qt_paint_.Present_Spans(changed);
}

}  // namespace Onscreen
