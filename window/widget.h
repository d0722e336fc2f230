// The window's drawing surface: shows each frame its canvas finishes and keeps the newest key.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>

#include "raster/canvas.h"
#include "surface/target.h"
#include "window/frame_gate.h"
#include "window/presenter.h"
#include "window/qt_paint_presenter.h"
#include "window/window_picture.h"

namespace Onscreen {

struct Layer_Place;

// The window's drawing surface: it holds the canvas the operations draw on,
// takes Qt's events, and hands each frame the canvas finishes to the presenter
// of the window system's back end, chosen when it is made.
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
    // Called before a key or a new size reaches the canvas, so that the ticks due
    // before it can run first, as they would have on time.
    std::function<void()> Before_Input;
    // Called when the window system gives nothing to paint into (Qt could not
    // make its image of the window, for want of memory): no frame can show.
    std::function<void()> On_Paint_Failure;

    // From now on the canvas holds a picture of scene_width x scene_height
    // logical pixels scaled uniformly to fit the widget, centred between black
    // bars, at the widget's device resolution; it follows the widget's size.
    void Fit(int scene_width, int scene_height);
    // On: the fitted picture is grown along one side to the widget's shape
    // (Raster::Shaped_Scene), so it fills the widget with no bars, and
    // Shaped_Picture says its size; the readable view is aimed at it.
    void Shape_To_Window(bool on);
    // Wayland: frames go from now on to a surface of its own on the compositor's
    // layer, and the widget's window is not to be shown; closed() is called when the
    // compositor takes that surface away. False, with why set to a few words, and
    // nothing changed, where there is no layer shell.
    bool Put_On_Layer(const Layer_Place& place, std::function<void()> closed, std::string& why);
    bool On_Layer() const { return on_layer_; }
    // Off: keys and clicks are left alone and the surface never takes the focus.
    void Set_Input(bool on);
    // Before it is shown, in a window with an alpha channel: every pixel the
    // frame does not draw on is transparent, the bars too, and frames go through
    // Qt's paint, which keeps the alpha.
    void See_Through();
    // The bars round a fitted picture in colour (0xRRGGBB), as its background.
    void Set_Bars(QRgb colour);
    // Hides the pointer over the surface after idle_ms without motion.
    void Hide_Idle_Pointer(int idle_ms);
    // At most per_second frames are drawn a second (1 to 100); the ticks between
    // run as for a window that takes no frame.
    void Cap_Frames(int per_second) { gate_.Cap_Frames(per_second); }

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
    // Exposed, and not covered where the window system says so.
    bool Seen() const override;
    // What the frame gate says: the cap, the presenter's room, the compositor.
    bool Takes_Frame() override { return gate_.Takes_Frame(presenter_->Ready()); }
    bool Keeps_Frame() const override { return frame_kept_; }
    // As the frame gate says; where neither X Present nor the compositor paces the
    // frames, one a refresh of the screen.
    int64_t Next_Frame_Ms() override;
    Surface::Picture_Size Shaped_Picture() const override;
    // How frames go to the screen now, and whether the last is still on its way.
    Route Frame_Route() const { return presenter_->Frame_Route(); }
    bool Frame_In_Flight() const { return presenter_->Frame_In_Flight(); }

protected:
    bool event(QEvent* event) override;
    // The window's exposes: one seen again is told as a frame wanted.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // From the canvas: each finished frame, and the wait before drawing into an
    // image the window system may still read.
    void Present(Raster::Canvas& canvas, const Raster::Dirty_Bands& changed) override;
    void Wait_Until_Read() override { presenter_->Wait_Until_Read(); }
    // Fitted: a new canvas scale and place when the widget's size asks for one.
    void Refit();
    // A key for the canvas, once the ticks due before it have run.
    void Take_Input_Key(std::string key);
    void Frame_Wanted();

    // First, as the members below are made from it; it calls back (Wait_Until_Read)
    // only once a frame has been sent.
    Raster::Canvas canvas_;
    Window_Picture picture_;
    Frame_Gate gate_;
    Qt_Paint_Presenter qt_paint_;               // every window's paint, and the fallback
    std::unique_ptr<Onscreen::Presenter> own_;  // the X11 or Wayland presenter, if any
    Onscreen::Presenter* presenter_;            // own_, or else qt_paint_
    QSize scene_;              // fitted: the picture's logical size; empty: not fitted
    bool shaped_ = false;      // the picture grown to the widget's shape
    QSize drawn_;              // the logical size the canvas draws now
    bool input_ = true;
    bool on_layer_ = false;
    bool frame_kept_ = false;  // what is shown is the last frame whole
    QTimer pointer_timer_;
    QPointer<QWindow> watched_;  // the window handle whose exposes are watched (null once gone)
};

}  // namespace Onscreen
