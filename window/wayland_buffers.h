// Frames handed to a Wayland compositor in buffers the canvas draws into.
//
// Through Qt's backing store a frame is drawn into the canvas's image, copied
// whole into a buffer of Qt's and declared changed all over, so the compositor
// repaints everything. Here the canvas draws into the shared-memory buffers the
// compositor reads, in turn: while it reads one, the next frame goes into
// another, which first takes the spans the frames since its last have changed.
// Only a frame's changed spans are declared damaged.
#pragma once

#include <QImage>
#include <QPointer>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWindow>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "raster/canvas.h"

struct wl_buffer;
struct wl_callback;
struct wl_display;
struct wl_shm;
struct wl_surface;

namespace Onscreen {

class Wayland_Buffers {
public:
    // Buffers of size (device pixels, the whole window) for window, or null: not
    // Qt's wayland platform, no shared memory, no memory. The canvas's image lies
    // at image (device pixels of the window); around it the buffers stay the
    // colour bars (0xRRGGBB). frame_shown() is called when the compositor asks
    // for the next frame.
    static std::unique_ptr<Wayland_Buffers> Create(QWindow* window, QSize size, QRect image, QRgb bars,
                                                   std::function<void()> frame_shown);
    // The same for a surface of the caller's own on display (it outlives the
    // buffers), at scale device pixels a surface pixel: ARGB8888, see-through
    // around the image; its images premultiplied ARGB where the canvas drawing
    // into them is see-through itself, else RGB32 (opaque in ARGB8888).
    static std::unique_ptr<Wayland_Buffers> Create_On(wl_display* display, wl_surface* surface, int scale,
                                                      QSize size, QRect image, std::function<void()> frame_shown,
                                                      bool premultiplied = false);
    ~Wayland_Buffers();
    Wayland_Buffers(const Wayland_Buffers&) = delete;
    Wayland_Buffers& operator=(const Wayland_Buffers&) = delete;

    const QWindow* Window() const { return window_; }
    QSize Size() const { return size_; }
    QRect Image_Rect() const { return image_; }
    QRgb Bars() const { return bars_; }
    // The image in the buffer drawn into now, over its memory (which must outlive
    // it); the caller keeps the only copy.
    QImage Image() const { return Image_Of(current_); }
    const uchar* Memory() const { return Pixels(current_) + Offset(); }

    // Hands the buffer drawn into to the compositor with the spans (image pixels)
    // damaged, or the whole buffer where whole, and asks for a frame callback.
    // False, and nothing sent, where the window has no surface now.
    bool Present(const std::vector<QRect>& spans, bool whole);
    // Whether a buffer the compositor has let go of waits for the next frame.
    bool Free();
    // Where the next frame goes once Present has sent the last: a free buffer, and
    // the spans it lacks, to copy from the image drawn into before.
    bool Turn_Due() const { return sent_; }
    QImage Turn(std::vector<QRect>& stale);

private:
    struct Buffer {
        wl_buffer* handle = nullptr;
        bool busy = false;            // the compositor may read it
        std::vector<QRect> stale;     // image pixels shown since, that it lacks
    };
    static constexpr int Count = 2;

    Wayland_Buffers() = default;
    // bars: the colour round the image, opaque; none: see-through there.
    static std::unique_ptr<Wayland_Buffers> Make(wl_display* display, QSize size, QRect image,
                                                 std::function<void()> frame_shown, std::optional<QRgb> bars);
    // The surface presented to now: the caller's own, or the window's (which Qt may make anew).
    wl_surface* Target() const;
    uchar* Pixels(int buffer) const { return memory_ + static_cast<size_t>(buffer) * buffer_bytes_; }
    size_t Offset() const;
    QImage Image_Of(int buffer) const;
    static void Released(void* data, wl_buffer* buffer);
    static void Frame_Done(void* data, wl_callback* callback, uint32_t time);

    QPointer<QWindow> window_;  // Qt may make the window anew (and delete this one)
    wl_display* display_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_surface* surface_ = nullptr;  // the last one presented to
    wl_surface* own_surface_ = nullptr;  // the caller's own, in place of the window's
    int own_scale_ = 1;
    wl_callback* frame_ = nullptr;
    std::function<void()> frame_shown_;
    QSize size_;
    QRect image_;
    QRgb bars_ = 0;
    QImage::Format format_ = QImage::Format_RGB32;  // of the images drawn into the buffers
    int stride_ = 0;
    size_t buffer_bytes_ = 0;
    uchar* memory_ = nullptr;
    size_t mapped_ = 0;
    std::array<Buffer, Count> buffers_;
    int current_ = 0;
    bool sent_ = false;  // the current buffer is the compositor's: the next frame goes elsewhere
};

// The canvas drawing into made from now on, which takes the place of buffers;
// false, buffers kept, where it cannot (none made, or of another size or format).
bool Draw_Into(Raster::Canvas& canvas, std::unique_ptr<Wayland_Buffers>& buffers,
               std::unique_ptr<Wayland_Buffers> made);

// The compositor may read the buffer just sent: the canvas turns to the other,
// which first takes the spans it lacks (stale, kept so a frame allocates nothing).
void Turn_Buffers(Raster::Canvas& canvas, Wayland_Buffers* buffers, std::vector<QRect>& stale);

// Where the canvas draws into buffers: it goes back to memory of its own (a
// picture it does not hold yet), and the buffers go.
void Drop_Buffers(Raster::Canvas& canvas, std::unique_ptr<Wayland_Buffers>& buffers);

// Hands the compositor the buffer the canvas drew into, the spans or all of it
// (every band drawn first) changed; false where no surface takes it now.
bool Commit_Frame(Raster::Canvas& canvas, Wayland_Buffers& buffers, const std::vector<QRect>& spans, bool whole);

}  // namespace Onscreen
