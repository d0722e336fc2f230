// The window's drawing surface: Qt's events, the frame gate, and the presenter frames go to.
#include "window/widget.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "raster/fit.h"
#include "surface/registry.h"
#include "window/keys.h"
#include "window/layer_presenter.h"
#include "window/wayland_presenter.h"
#include "window/x_presenter.h"

namespace Onscreen {

Surface_Widget::Surface_Widget(QWidget* parent, int width, int height, double dots_per_inch_y,
                               double device_pixel_ratio)
    : QWidget(parent), canvas_(width, height, dots_per_inch_y, device_pixel_ratio, this),
      picture_{*this, canvas_, QRect(), canvas_.Pixel_Ratio()},
      qt_paint_(picture_), presenter_(&qt_paint_), drawn_(width, height) {
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before a paint, so paintEvent has to cover the region it
    // is given.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        own_ = std::make_unique<X_Presenter>(picture_, qt_paint_, [this] { frame_kept_ = false; },
                                             [this] { Frame_Wanted(); });
    else if (platform.startsWith(QLatin1String("wayland")))
        own_ = std::make_unique<Wayland_Presenter>(picture_, qt_paint_, gate_, [this] { Frame_Wanted(); });
    // On other platforms own_ stays empty and presenter_ keeps pointing at qt_paint_, so the calls
    // below need no null check.
    if (own_) presenter_ = own_.get();
    picture_.image = QRect(QPoint(0, 0), canvas_.Image().size());  // now that the window's state is made
    pointer_timer_.setSingleShot(true);
    connect(&pointer_timer_, &QTimer::timeout, this, [this] { setCursor(Qt::BlankCursor); });
}

Surface_Widget::~Surface_Widget() { Surface::Unregister(this); }

void Surface_Widget::Fit(int scene_width, int scene_height) {
    // Held at 1 by 1 or more, so an empty scene_ means that Fit has not been called yet.
    scene_ = QSize(std::max(scene_width, 1), std::max(scene_height, 1));
    Refit();
}

void Surface_Widget::Shape_To_Window(bool on) {
    shaped_ = on;
    // Before the first Fit the choice is only remembered; that Fit applies it.
    if (!scene_.isEmpty()) Refit();
}

Surface::Picture_Size Surface_Widget::Shaped_Picture() const {
    if (!shaped_ || scene_.isEmpty()) return {};  // not fitted: drawn 1:1 as laid out
    return {drawn_.width(), drawn_.height()};
}

// Fits the scene into the window in device pixels, reshapes the canvas if the outcome differs,
// then shows the result whole. Resizes, screen changes, Fit, a change of shaping and the move to a
// layer all come through here.
void Surface_Widget::Refit() {
    presenter_->Want_Whole();
    if (scene_.isEmpty()) return;
    const double ratio = devicePixelRatioF();
    // Rounded to the nearest device pixel: a width of 803 at ratio 1.25 is 1003.75 and becomes
    // 1004.
    const QSize target(static_cast<int>(std::lround(width() * ratio)),
                       static_cast<int>(std::lround(height() * ratio)));
    const QSize scene = shaped_ ? Raster::Shaped_Scene(scene_, target) : scene_;
    const Raster::Fitting fitting = Raster::Fit_Into(scene, target);
    picture_.ratio = ratio;
    // Compared with the last fit before drawn_ and picture_.image are overwritten. If only the
    // image's position moved, the canvas keeps its picture and just the presenter shows it again.
    if (fitting.Ratio != canvas_.Pixel_Ratio() || fitting.Image.size() != picture_.image.size() || scene != drawn_) {
        frame_kept_ = false;  // the image is blank until the next frame
        presenter_->Reshape(canvas_, scene.width(), scene.height(), fitting.Ratio);
    }
    drawn_ = scene;
    // Must be set before Show_Whole, as the Wayland presenter sizes and places its buffers by this
    // rectangle.
    picture_.image = fitting.Image;
    presenter_->Show_Whole();
}

void Surface_Widget::resizeEvent(QResizeEvent*) {
    if (Before_Input) Before_Input();
    Refit();
}

void Surface_Widget::Frame_Wanted() {
    if (On_Frame_Wanted) On_Frame_Wanted();
}

int64_t Surface_Widget::Next_Frame_Ms() {
    const Route route = presenter_->Frame_Route();
    // Where the presenter is paced from outside, no interval of our own is added. Otherwise frames
    // are spaced by the screen's refresh: 60 Hz gives about 16.7 ms.
    const bool paced = route == Route::X_Paced || route == Route::Wayland_Buffers || on_layer_;
    double refresh = screen() ? screen()->refreshRate() : 0;
    // Written as a negated range so that NaN takes the fallback too.
    if (!(refresh >= 1 && refresh <= 1000)) refresh = 60;  // a screen that says nothing sensible
    return static_cast<int64_t>(std::floor(gate_.Next_Frame_Ms(presenter_->Ready(), paced ? 0 : 1000 / refresh)));
}

bool Surface_Widget::eventFilter(QObject* watched, QEvent* event) {
    // Queued, so the frame is asked for after this event has been handled. The event itself is
    // passed on, not consumed.
    if (watched == watched_ && event->type() == QEvent::Expose && Seen())
        QMetaObject::invokeMethod(this, [this] { Frame_Wanted(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// On a screen of another scale the picture is drawn afresh at that resolution;
// Qt sends no resize, as the logical size stays.
bool Surface_Widget::event(QEvent* event) {
    if (event->type() == QEvent::ScreenChangeInternal) {
        if (Before_Input) Before_Input();
        Refit();
    }
    return QWidget::event(event);
}

void Surface_Widget::showEvent(QShowEvent*) {
    presenter_->Shown();
    // Qt may have made a new QWindow since the last show, so the filter moves from the old one to
    // the new.
    if (QWindow* handle = window()->windowHandle(); handle && handle != watched_) {
        if (watched_) watched_->removeEventFilter(this);
        watched_ = handle;
        handle->installEventFilter(this);
    }
}

void Surface_Widget::Set_Input(bool on) {
    input_ = on;
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

void Surface_Widget::See_Through() {
    // The presenter goes first because the canvas may be drawing into its memory, which its
    // destructor makes the canvas release. presenter_ would dangle after this, so it is pointed at
    // qt_paint_ at once.
    own_.reset();  // its shared image and the window it sends to hold no alpha
    presenter_ = &qt_paint_;
    canvas_.See_Through(true);
    frame_kept_ = false;
    presenter_->Want_Whole();
}

void Surface_Widget::Set_Bars(QRgb colour) {
    picture_.bars = colour;
    // Nothing is painted yet; the next frame goes whole. On Wayland the changed colour also makes
    // the presenter replace its buffers, whose bars are filled only when they are made.
    presenter_->Want_Whole();
}

void Surface_Widget::Hide_Idle_Pointer(int idle_ms) {
    // Without tracking, Qt reports moves only while a button is held. mouseMoveEvent also reads
    // the flag to tell whether hiding was asked for.
    setMouseTracking(true);
    pointer_timer_.start(idle_ms);
}

void Surface_Widget::mouseMoveEvent(QMouseEvent*) {
    if (!hasMouseTracking()) return;
    unsetCursor();
    // Restarts with the interval given to Hide_Idle_Pointer: with 3000, the pointer vanishes three
    // seconds after the last move.
    pointer_timer_.start();
}

bool Surface_Widget::Put_On_Layer(const Layer_Place& place, std::function<void()> closed, std::string& why) {
    std::unique_ptr<Layer_Presenter> layer = Layer_Presenter::Create(
        picture_, gate_, place, [this] { Frame_Wanted(); },
        [this](std::string key) {
            // input_ is read as each key arrives, so a later Set_Input holds for the layer as
            // well.
            if (input_) Take_Input_Key(std::move(key));
        },
        std::move(closed), why);
    // On failure the present presenter stays in place, and the widget goes on as before.
    if (!layer) return false;
    own_ = std::move(layer);  // the window's own presenter never drew: nothing lies in its buffers
    presenter_ = own_.get();
    on_layer_ = true;
    Refit();
    return true;
}

bool Surface_Widget::Seen() const {
    // A presenter with a surface of its own answers for it, since the QWindow's exposure says
    // nothing about that surface. Without an answer the QWindow decides.
    if (const std::optional<bool> own = presenter_->Own_Surface_Seen()) return *own && !presenter_->Covered();
    const QWindow* handle = window()->windowHandle();
    return handle && handle->isExposed() && !presenter_->Covered();
}

void Surface_Widget::paintEvent(QPaintEvent* event) {
    QBackingStore* store = backingStore();
    // Checked before a QPainter is made, since one cannot begin on a device without a paint
    // engine. The failure is reported and nothing is drawn.
    if (!store || !store->paintDevice() || !store->paintDevice()->paintEngine()) {
        if (On_Paint_Failure) On_Paint_Failure();
        return;
    }
    QPainter painter(this);
    qt_paint_.Paint(painter, event->region());
}

void Surface_Widget::keyPressEvent(QKeyEvent* event) {
    if (!input_) {
        // Ignored, the key goes on to the parent widget.
        event->ignore();
        return;
    }
    std::string key = Key_Text(*event);
    if (!key.empty()) Take_Input_Key(std::move(key));
    event->accept();  // every key belongs to the surface, none moves the focus or closes the dialog
}

void Surface_Widget::mousePressEvent(QMouseEvent* event) {
    if (input_ && event->button() == Qt::LeftButton && On_Click) On_Click();
}

bool Surface_Widget::focusNextPrevChild(bool) { return false; }  // Tab stays here

void Surface_Widget::Take_Input_Key(std::string key) {
    // Runs before the key reaches the canvas, for keys from Qt and from a layer alike.
    if (Before_Input) Before_Input();
    canvas_.Put_Key(std::move(key));
}

void Surface_Widget::Present(Raster::Canvas& canvas, const Raster::Dirty_Bands& changed) {
    frame_kept_ = true;
    // The gate hears of the frame before the presenter runs, because the presenter may tell it
    // within the same call to await a callback.
    gate_.Frame_Drawn();
    presenter_->Present(canvas, changed);
}

void Surface_Widget::Take_Focus() {
    if (input_ && !hasFocus()) setFocus(Qt::OtherFocusReason);
}

}  // namespace Onscreen
