// Wayland: frames drawn into the compositor's own buffers, each after its frame
// callback for the last; through Qt's paint where Qt draws a decoration.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "window/frame_gate.h"
#include "window/presenter.h"
#include "window/qt_paint_presenter.h"
#include "window/window_picture.h"

namespace Onscreen {

class Wayland_Buffers;

class Wayland_Presenter : public QObject, public Presenter {
public:
    // qt_paint takes the frames where Qt draws a decoration around the window (that
    // lies in Qt's own buffers). The gate is told of each frame callback asked for
    // and come; frame_wanted() is called, from the event loop, when one comes after
    // a tick found the gate shut for it.
    Wayland_Presenter(Window_Picture& picture, Qt_Paint_Presenter& qt_paint, Frame_Gate& gate,
                      std::function<void()> frame_wanted);
    ~Wayland_Presenter() override;
    Wayland_Presenter(const Wayland_Presenter&) = delete;
    Wayland_Presenter& operator=(const Wayland_Presenter&) = delete;

    void Present(Raster::Canvas& canvas, const Raster::Dirty_Bands& changed) override;
    void Wait_Until_Read() override;
    void Want_Whole() override { whole_ = true; }
    void Show_Whole() override;
    void Shown() override;
    bool Ready() override;
    Route Frame_Route() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The QWindow's events from now on: once, though Qt may have made it anew.
    void Watch_Window(QWindow* handle);
    // No frame is drawn until the compositor has taken the one Qt painted.
    void Await_Frame_Callback();
    void Frame_Callback_Came();
    // Whether the canvas draws into the compositor's buffers, made here when the
    // window's size or the image's place asks for new ones. Not where Qt draws a
    // decoration around the window: that lies in Qt's own buffers.
    bool Draws_For_Compositor();
    // Hands the compositor the buffer drawn into, the spans or all of it changed,
    // and waits for its frame callback.
    void Present_To_Compositor(const std::vector<QRect>& spans, bool whole);

    Window_Picture& picture_;
    Qt_Paint_Presenter& qt_paint_;
    Frame_Gate& gate_;
    std::function<void()> frame_wanted_;
    std::vector<QRect> spans_;                     // a frame's spans, kept
    bool whole_ = true;                            // the next present repaints everything, bars too
    std::unique_ptr<Wayland_Buffers> wl_buffers_;  // what the canvas draws into, in turn
    std::vector<QRect> stale_;                     // the spans the buffer turned to lacks, kept
};

}  // namespace Onscreen
