// X11: frames sent to the X server from the canvas's image in shared memory, by
// X Present at the screen's refresh where the server has it; through Qt's paint
// where they cannot go so.
#pragma once

#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <vector>

#include "window/presenter.h"
#include "window/qt_paint_presenter.h"
#include "window/window_picture.h"

namespace Onscreen {

class X_Shared_Image;
class X_Visibility;

class X_Presenter : public Presenter {
public:
    // qt_paint takes the frames that cannot go from shared memory (no MIT-SHM, an
    // image at a fractional origin). frame_lost() is called when the window no
    // longer holds the last frame whole (covered, or its image made anew);
    // frame_wanted(), from the event loop, when the window can show a frame again:
    // the last sent by X Present has reached the screen, or it is no longer covered.
    X_Presenter(Window_Picture& picture, Qt_Paint_Presenter& qt_paint, std::function<void()> frame_lost,
                std::function<void()> frame_wanted);
    ~X_Presenter() override;
    X_Presenter(const X_Presenter&) = delete;
    X_Presenter& operator=(const X_Presenter&) = delete;

    void Present(Raster::Canvas& canvas, const Raster::Dirty_Bands& changed) override;
    void Wait_Until_Read() override;
    void Want_Whole() override { whole_ = true; }
    void Reshape(Raster::Canvas& canvas, int width, int height, double device_pixel_ratio) override;
    void Show_Whole() override;
    void Shown() override;
    bool Ready() override { return !Frame_In_Flight(); }
    bool Covered() const override;
    Route Frame_Route() const override;
    bool Frame_In_Flight() const override;

private:
    // The canvas draws into memory the X server reads from, where it can. Where
    // the canvas holds no picture yet (keep_picture false) its own image goes
    // first, so the two are never held at once.
    // stale: the number of a frame still on its way from the image before (0: none).
    void Share_Image(bool keep_picture = true, uint32_t stale = 0);
    // The whole window sent from the shared image, the bars filled black; false
    // where frames cannot go that way (then Qt paints them).
    bool Send_Whole();
    // Send_Whole, or else Qt paints the whole window when it can.
    void Send_Or_Paint_Whole();
    // A frame on its way by X Present lands after the whole window sent now, where
    // the picture was before a resize: the whole goes again once it has.
    void Whole_Again_After(uint32_t stale);
    void Frame_Wanted_Later();

    Window_Picture& picture_;
    Qt_Paint_Presenter& qt_paint_;
    std::function<void()> frame_lost_;
    std::function<void()> frame_wanted_;
    std::vector<QRect> spans_;  // a frame's spans for the shared image, kept
    bool whole_ = true;         // the next present repaints everything, bars too
    uint32_t stale_ = 0;        // a frame on its way when the image was made anew
    bool shown_ = false;
    QElapsedTimer sent_;  // since the last frame's spans were sent
    std::unique_ptr<X_Visibility> x_visibility_;  // whether another window covers ours
    std::unique_ptr<X_Shared_Image> x_image_;     // what the canvas draws into, shared
};

}  // namespace Onscreen
