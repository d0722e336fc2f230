// The window's drawing surface: shows each frame its canvas finishes and keeps the newest key.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "raster/canvas.h"
#include "surface/target.h"

namespace Onscreen {

class Wayland_Buffers;
class X_Shared_Image;
class X_Visibility;

// The window's drawing surface: it holds the canvas the operations draw on and
// shows each frame the canvas finishes.
class Surface_Widget : public QWidget, public Surface::Target, private Raster::Presenter {
public:
    Surface_Widget(QWidget* parent, int width, int height, double dots_per_inch_y,
                   double device_pixel_ratio = 1.0);
    ~Surface_Widget() override;

    // The canvas drawn on: what it holds is what the window shows.
    Raster::Canvas& Canvas() { return canvas_; }

    // Called on a left button press anywhere on the surface.
    std::function<void()> On_Click;
    // Called, from the event loop, when the compositor takes frames again after a
    // tick found it still busy with the last one: that tick's frame can be drawn now.
    std::function<void()> On_Frame_Wanted;
    // Called when the window system gives nothing to paint into (Qt could not
    // make its image of the window, for want of memory): no frame can show.
    std::function<void()> On_Paint_Failure;

    // From now on the canvas holds a picture of scene_width x scene_height
    // logical pixels scaled uniformly to fit the widget, centred between black
    // bars, at the widget's device resolution; it follows the widget's size.
    void Fit(int scene_width, int scene_height);
    // Off: keys and clicks are left alone and the surface never takes the focus.
    void Set_Input(bool on);
    // Hides the pointer over the surface after idle_ms without motion.
    void Hide_Idle_Pointer(int idle_ms);
    // At most per_second frames are drawn a second (1 to 100); the ticks between
    // run as for a window not seen.
    void Cap_Frames(int per_second);

    // The operations go to the canvas; the window decides what is seen and kept.
    bool Allocated() const override { return canvas_.Allocated(); }
    void Clear(int32_t colour) override { canvas_.Clear(colour); }
    void Polygon(std::span<const Surface::Point> points, int32_t outline, int32_t fill) override {
        canvas_.Polygon(points, outline, fill);
    }
    void Print(std::string_view text) override { canvas_.Print(text); }
    void Redraw() override { canvas_.Redraw(); }
    void Set_Font(std::string_view face, int32_t points) override { canvas_.Set_Font(face, points); }
    void Set_Color(int32_t foreground, int32_t background) override { canvas_.Set_Color(foreground, background); }
    void Set_Pos(float x, float y) override { canvas_.Set_Pos(x, y); }
    std::string Take_Key() override { return canvas_.Take_Key(); }
    void Take_Focus() override;
    bool Seen() const override;
    bool Keeps_Frame() const override { return frame_kept_; }
    // Whether frames go to the X server straight from the canvas's image, and
    // whether they go by Present, at the screen's refresh.
    bool Sends_Directly() const { return x_image_ != nullptr; }
    bool Presents() const;
    // Whether the last frame presented is still on its way to the screen.
    bool Awaiting_Screen() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void Present(Raster::Canvas& canvas, const Raster::Dirty_Bands& changed) override;
    // The frame's changed spans into spans_, each drawn first.
    void Collect_Spans(Raster::Canvas& canvas, const Raster::Dirty_Bands& changed);
    void Wait_Until_Read() override;
    // X11: the canvas draws into memory the X server reads from, where it can.
    // Where the canvas holds no picture yet (keep_picture false) its own image goes
    // first, so the two are never held at once.
    void Share_Image(bool keep_picture = true);
    // X11: the whole window sent from the shared image, the bars filled black;
    // false where frames cannot go that way (then Qt paints them).
    bool Send_Whole();
    // Whether Qt paints the window: not while frames go straight from the shared
    // image, so Qt keeps no window-sized image of its own (its backing store).
    void Qt_Paints(bool on);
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
    // Paints the device rectangle: the image where it lies, black around it.
    void Paint_Device(QPainter& painter, const QRect& device);
    // Fitted: a new canvas scale and place when the widget's size asks for one.
    void Refit();
    // Wayland: no frame is drawn until the compositor has taken the one before.
    void Await_Frame_Callback();
    void Frame_Callback_Came();
    // Wayland: whether the canvas draws into the compositor's buffers, made here
    // when the window's size or the image's place asks for new ones. Not where Qt
    // draws a decoration around the window: that lies in Qt's own buffers.
    bool Draws_For_Compositor();
    // Wayland: hands the compositor the buffer drawn into, the spans or all of it
    // changed, and waits for its frame callback.
    void Present_To_Compositor(const std::vector<QRect>& spans, bool whole);
    // Wayland: the whole window shown again from the canvas, once it is exposed.
    void Show_Whole_On_Wayland();
    // Whether the frame cap lets a frame come now; a frame that came moves it on.
    bool Frame_Due() const;
    void Note_Frame();

    // First, as the members below are made from it; it calls back (Wait_Until_Read)
    // only once a frame has been sent.
    Raster::Canvas canvas_;
    const Raster::Dirty_Bands* presenting_ = nullptr;  // the changed spans of the frame being presented
    QRegion presenting_region_;                // and the rectangles they make, logical
    std::vector<QRect> spans_;                 // a frame's spans for the shared image, kept
    QSize scene_;              // fitted: the picture's logical size; empty: not fitted
    double view_ratio_ = 1;    // device pixels per widget pixel
    QRect image_rect_;         // where the image lies, device pixels
    bool input_ = true;
    bool frame_kept_ = false;  // what is shown is the last frame whole
    bool whole_ = true;        // the next present repaints everything, bars too
    bool wayland_ = false;         // frames wait for the compositor's frame callback
    bool awaiting_frame_ = false;  // the last frame's callback has not come yet
    mutable bool frame_missed_ = false;  // a tick found it so and drew nothing
    QTimer frame_wait_;            // gives up waiting, in case the callback never comes
    double frame_gap_ms_ = 0;      // the frame cap's: the least time from one frame to the next
    double next_frame_ms_ = 0;     // on frame_clock_, when the cap lets the next frame come
    QElapsedTimer frame_clock_;
    QTimer pointer_timer_;
    std::unique_ptr<X_Visibility> x_visibility_;  // X11: whether another window covers ours
    std::unique_ptr<X_Shared_Image> x_image_;     // X11: what the canvas draws into, shared
    std::unique_ptr<Wayland_Buffers> wl_buffers_;  // Wayland: what the canvas draws into, in turn
    std::vector<QRect> stale_;                     // the spans the buffer turned to lacks, kept
    bool shown_ = false;
};

}  // namespace Onscreen
