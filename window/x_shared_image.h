// Frames sent to the X server straight from the image the canvas draws into.
//
// Through Qt's backing store every frame's changed rectangles are copied once
// more, into Qt's own shared image, and each paint first waits for a round trip
// to the server so as not to write into an image the server may still be
// reading. Here the canvas's image itself lies in memory shared with the X
// server (MIT-SHM: a file passed to it, or a System V segment), which copies each
// rectangle from it to the window: no copy in between, and the wait moves to the
// next frame's first drawing, by when the server has long since read the last one.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWindow>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace Onscreen {

class X_Shared_Image : public QAbstractNativeEventFilter {
public:
    // Shared memory of size (RGB32 pixels) for window, or null where the server
    // cannot read from it: not Qt's xcb platform, no MIT-SHM (a remote display,
    // another host's memory), a window that is not 24-bit true colour with the
    // 32-bit little-endian pixels of RGB32, or no memory. exposed() is called when
    // the server asks for part of the window to be painted again. Frames sent by
    // X Present are numbered on from first_serial (an earlier image's last, so its
    // frame still on its way can be told from ours).
    static std::unique_ptr<X_Shared_Image> Create(WId window, QSize size, std::function<void()> exposed,
                                                  uint32_t first_serial = 0);
    ~X_Shared_Image() override;
    X_Shared_Image(const X_Shared_Image&) = delete;
    X_Shared_Image& operator=(const X_Shared_Image&) = delete;

    // An image over the shared memory, which must outlive it. The caller keeps the
    // only copy: a second one would make drawing detach into private memory.
    QImage Make_Image() const;
    const uchar* Memory() const { return memory_; }
    WId Window() const { return window_; }

    // Sends rect of the image to the window, its top-left at `at` (window pixels).
    void Send(const QRect& rect, QPoint at);
    // Sends the spans of the image, the image's top-left at `at`: one list of
    // clip rectangles and one copy of what holds them, where a request each would
    // cost the server more than the copying. The spans must lie in bands of rows
    // from the top, each band's of the same rows, apart and from the left.
    void Send_Spans(const std::vector<QRect>& spans, QPoint at);
    // Fills rect of the window (window pixels) with colour (0xRRGGBB; black unless
    // the background is another).
    void Fill(const QRect& rect, QRgb colour);
    // Everything sent so far goes out now.
    void Flush();
    // Whether frames go to the window by the X server's Present extension: from a
    // pixmap over the same memory, copied at the screen's next refresh, so nothing
    // tears and no frame is drawn that the screen cannot show.
    bool Paces() const { return pixmap_ != 0; }
    // Sends the spans of the image (as Send_Spans sends them) by X Present, shown
    // at the next refresh. The image must not change while Paced_In_Flight().
    void Send_Paced(const std::vector<QRect>& spans, QPoint at);
    // Whether the last frame sent by X Present has not yet reached the screen, or the
    // server may still read the image for it. A server that says nothing for a
    // second is taken to be done, so a lost word cannot stop the clock.
    bool Paced_In_Flight() const;
    // The number of the last frame sent by X Present (0: none yet).
    uint32_t Serial() const { return serial_; }
    // Calls landed() once the frame numbered serial (sent from this image or the
    // one before it on the window) has reached the window.
    void When_Landed(uint32_t serial, std::function<void()> landed);
    // Calls shown() each time the last frame sent by X Present is no longer in flight.
    void When_Shown(std::function<void()> shown) { shown_ = std::move(shown); }

    // Returns once the server has read everything sent: drawing may go on.
    void Wait_Read() {
        if (reading_) Finish_Read();
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    void Finish_Read();
    // The pixmap over the shared memory and what X Present needs beside it, where
    // the server has the Present extension, XFixes and pixmaps of shared memory.
    void Start_Pacing();
    // Sets clip_ to the spans within the image; returns the rectangle that holds them.
    QRect Clip_To(const std::vector<QRect>& spans);
    // Copies inside (image pixels) to the window at `at` through context.
    void Put(xcb_gcontext_t context, const QRect& inside, QPoint at);
    X_Shared_Image() = default;

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_gcontext_t context_ = 0;
    QRgb fill_ = 0;  // context_'s foreground
    xcb_gcontext_t clipped_context_ = 0;   // Send_Spans's, clipped to the spans
    std::vector<xcb_rectangle_t> clip_;    // kept, so a frame allocates nothing
    uint32_t segment_ = 0;
    uchar* memory_ = nullptr;
    size_t mapped_ = 0;  // bytes mapped from a file, or 0 for a System V segment
    QSize size_;
    std::function<void()> exposed_;
    bool reading_ = false;  // the server may still read what was sent
    xcb_get_input_focus_cookie_t read_{};  // its reply comes after every request sent before it
    // X Present: the pixmap, the region of the spans, the event context, the
    // extension's number in events, and the frame on its way.
    uint32_t pixmap_ = 0;
    uint32_t region_ = 0;
    uint32_t present_events_ = 0;
    uint8_t present_opcode_ = 0;
    uint32_t serial_ = 0;
    bool completed_ = true, idle_ = true;
    uint32_t landing_ = 0;  // When_Landed's frame, and what it calls
    std::function<void()> landed_;
    std::function<void()> shown_;
    // The last refresh a frame reached: its count and time (microseconds of the
    // monotonic clock, as the server gives them).
    uint64_t last_msc_ = 0, last_ust_ = 0;
    QElapsedTimer paced_sent_;
};

}  // namespace Onscreen
