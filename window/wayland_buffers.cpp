// Frames in Wayland shared-memory buffers: the canvas draws into them in turn.
#include "window/wayland_buffers.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace Onscreen {

namespace {

// Past this many stale spans a buffer takes the whole image: one copy of it
// costs less than the bookkeeping.
constexpr size_t Most_Stale = 4096;

// Qt owns the surface and can replace it, so Target calls this afresh for a window. The result is
// null without a window or a native interface.
wl_surface* Surface_Of(QWindow* window) {
    QPlatformNativeInterface* native = window ? QGuiApplication::platformNativeInterface() : nullptr;
    return native ? static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window)) : nullptr;
}

// wl_shm, bound on a queue of our own so that Qt's events are not dispatched
// here, then moved to the default queue Qt dispatches, where its buffers' events go.
wl_shm* Bind_Shm(wl_display* display) {
    wl_event_queue* queue = wl_display_create_queue(display);
    if (!queue) return nullptr;
    // Objects made through a wrapper inherit the wrapper's queue. Setting the queue on the display
    // itself would redirect Qt's own objects, and moving the registry after its creation would
    // leave a moment in which another thread could dispatch its events.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_shm* shm = nullptr;
    if (wrapper) {
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
        wl_registry* registry = wl_display_get_registry(wrapper);
        // libwayland keeps a pointer to the listener, not a copy, so the table must be static.
        static const wl_registry_listener listener = {
            [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
                auto* found = static_cast<wl_shm**>(data);
                if (!*found && std::strcmp(interface, wl_shm_interface.name) == 0)
                    *found = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
            },
            [](void*, wl_registry*, uint32_t) {},
        };
        wl_registry_add_listener(registry, &listener, &shm);
        // The compositor announces its globals before it answers the round trip, so a single trip
        // settles whether wl_shm exists.
        if (wl_display_roundtrip_queue(display, queue) < 0 && shm) {
            wl_shm_destroy(shm);
            shm = nullptr;
        }
        // A null queue means the default one. The proxy must leave the private queue before that
        // is destroyed; the pool and buffers made from it later inherit the default queue.
        if (shm) wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(shm), nullptr);
        wl_registry_destroy(registry);
        wl_proxy_wrapper_destroy(wrapper);
    }
    wl_event_queue_destroy(queue);
    return shm;
}

}  // namespace

std::unique_ptr<Wayland_Buffers> Wayland_Buffers::Create(QWindow* window, QSize size, QRect image, QRgb bars,
                                                         std::function<void()> frame_shown) {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")) || !window) return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* display = native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
    // Present looks the surface up again; the check here avoids making buffers for a window that
    // has no surface yet.
    if (!display || !Surface_Of(window)) return nullptr;
    std::unique_ptr<Wayland_Buffers> made = Make(display, size, image, std::move(frame_shown), bars);
    if (made) made->window_ = window;
    return made;
}

std::unique_ptr<Wayland_Buffers> Wayland_Buffers::Create_On(wl_display* display, wl_surface* surface, int scale,
                                                            QSize size, QRect image,
                                                            std::function<void()> frame_shown, bool premultiplied) {
    if (!display || !surface) return nullptr;
    std::unique_ptr<Wayland_Buffers> made = Make(display, size, image, std::move(frame_shown), std::nullopt);
    if (made) {
        // Once own_surface_ is set, Target no longer asks for the window, which stays null here.
        // The scale is held at 1 or more because Present divides by it.
        made->own_surface_ = surface;
        made->own_scale_ = std::max(1, scale);
        // The Wayland format is ARGB8888 either way. This changes only the format of the QImage
        // laid over the pixels, so it must be set before Image is first called.
        if (premultiplied) made->format_ = QImage::Format_ARGB32_Premultiplied;
    }
    return made;
}

std::unique_ptr<Wayland_Buffers> Wayland_Buffers::Make(wl_display* display, QSize size, QRect image,
                                                       std::function<void()> frame_shown, std::optional<QRgb> bars) {
    // The bar fills and Offset compute pointers from the image's edges without further checks, so
    // it must lie wholly inside the buffer. The width limit keeps the four-byte stride within an
    // int.
    if (size.isEmpty() || image.isEmpty() || !QRect(QPoint(0, 0), size).contains(image) ||
        size.width() > INT_MAX / 4)
        return nullptr;
    // From here on an early return destroys a half-made object, which is why the destructor tests
    // what it holds before letting it go.
    std::unique_ptr<Wayland_Buffers> made(new Wayland_Buffers);
    made->display_ = display;
    made->frame_shown_ = std::move(frame_shown);
    made->size_ = size;
    made->image_ = image;
    made->stride_ = size.width() * 4;
    made->buffer_bytes_ = static_cast<size_t>(made->stride_) * static_cast<size_t>(size.height());
    // At 1920 by 1080 the stride is 7680 bytes, a buffer 8,294,400 and the total for two
    // 16,588,800.
    const size_t total = made->buffer_bytes_ * Count;
    if (total > INT32_MAX) return nullptr;  // a pool's size is a 32-bit count
    made->shm_ = Bind_Shm(display);
    if (!made->shm_) return nullptr;

    const int file = memfd_create("dotclock-frames", MFD_CLOEXEC);
    if (file < 0) return nullptr;
    void* memory = MAP_FAILED;
    // ftruncate gives the empty file its length, and the new bytes read as zero. memory_ is set
    // only once mmap has succeeded, so the destructor never unmaps MAP_FAILED.
    if (ftruncate(file, static_cast<off_t>(total)) == 0)
        memory = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (memory == MAP_FAILED) {
        close(file);
        return nullptr;
    }
    made->memory_ = static_cast<uchar*>(memory);
    made->mapped_ = total;
    // The bars around the image filled opaque for good: a compositor may keep the
    // unused byte of XRGB8888 as alpha (weston's screenshots do). The image's own
    // pixels are left untouched until drawn, so the memory is taken only then.
    // See-through, the bars keep the zeros the memory came with.
    made->bars_ = bars.value_or(0);
    const uint32_t bar = 0xFF000000u | made->bars_;
    for (int i = 0; i < Count && bars; ++i)
        for (int y = 0; y < size.height(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(made->Pixels(i) + static_cast<size_t>(y) * made->stride_);
            // QRect's bottom and right are inclusive, hence this comparison and the + 1 below. For
            // an image 1440 wide at x 240 in a row of 1920, right() is 1679, so the bars cover
            // pixels 0 to 239 and 1680 to 1919.
            if (y < image.top() || y > image.bottom()) {
                std::fill_n(row, size.width(), bar);
                continue;
            }
            std::fill_n(row, image.left(), bar);
            std::fill(row + image.right() + 1, row + size.width(), bar);
        }
    wl_shm_pool* pool = wl_shm_create_pool(made->shm_, file, static_cast<int32_t>(total));
    // The mapping keeps the memory alive, and libwayland duplicates the descriptor for the
    // request, so ours can be closed at once.
    close(file);
    static const wl_buffer_listener released = {&Wayland_Buffers::Released};
    for (int i = 0; i < Count; ++i) {
        Buffer& buffer = made->buffers_[static_cast<size_t>(i)];
        buffer.handle = wl_shm_pool_create_buffer(pool, static_cast<int32_t>(made->buffer_bytes_ * i), size.width(),
                                                  size.height(), made->stride_,
                                                  bars ? WL_SHM_FORMAT_XRGB8888 : WL_SHM_FORMAT_ARGB8888);
        // The listener keeps the object's raw address, which stays valid when the unique_ptr is
        // passed on.
        wl_buffer_add_listener(buffer.handle, &released, made.get());
        // The canvas's picture goes into the first; the others lack all of it.
        if (i > 0) buffer.stale.push_back(QRect(QPoint(0, 0), image.size()));
    }
    wl_shm_pool_destroy(pool);  // the buffers keep what they lie in
    return made;
}

// The proxies go before the mapping, and once destroyed they deliver no more events to this
// object. The canvas must have left the memory by then, as Drop_Buffers sees to.
Wayland_Buffers::~Wayland_Buffers() {
    if (frame_) wl_callback_destroy(frame_);
    for (Buffer& buffer : buffers_)
        if (buffer.handle) wl_buffer_destroy(buffer.handle);
    if (shm_) wl_shm_destroy(shm_);
    if (display_) wl_display_flush(display_);
    if (memory_) munmap(memory_, mapped_);
}

// With the image at x 240, y 10 and a stride of 7680, this is 76,800 + 960 = 77,760 bytes.
size_t Wayland_Buffers::Offset() const {
    return static_cast<size_t>(image_.top()) * static_cast<size_t>(stride_) + static_cast<size_t>(image_.left()) * 4;
}

// The QImage neither copies nor owns the pixels, and it steps by the whole buffer's stride to skip
// the bars. If a second QImage shared it, the next write would detach, and the drawing would miss
// the buffer.
QImage Wayland_Buffers::Image_Of(int buffer) const {
    return QImage(Pixels(buffer) + Offset(), image_.width(), image_.height(), stride_, format_);
}

wl_surface* Wayland_Buffers::Target() const { return own_surface_ ? own_surface_ : Surface_Of(window_); }

// Surface state stays pending until the commit, so the buffer, the damage and the frame request
// must all come before it. Afterwards the spans are noted for the other buffer, which takes them
// at the next Turn.
bool Wayland_Buffers::Present(const std::vector<QRect>& spans, bool whole) {
    wl_surface* surface = Target();
    if (!surface) return false;
    if (surface != surface_) whole = true;  // Qt made the surface anew: it shows nothing of ours
    surface_ = surface;
    Buffer& sent = buffers_[static_cast<size_t>(current_)];
    wl_surface_attach(surface, sent.handle, 0, 0);
    const bool by_buffer = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface)) >=
                           WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
    const int scale = own_surface_ ? own_scale_ : std::max(1, static_cast<int>(window_->devicePixelRatio()));
    const auto damage = [&](const QRect& rect) {
        if (by_buffer) {
            wl_surface_damage_buffer(surface, rect.x(), rect.y(), rect.width(), rect.height());
            return;
        }
        // Surface coordinates: every logical pixel the rectangle reaches.
        const int left = rect.left() / scale, top = rect.top() / scale;
        // Both edges are divided before the width is taken, so partly touched pixels count. At
        // scale 2, device pixels 3 to 6 give left 1 and width 3, which covers device pixels 2 to
        // 7.
        wl_surface_damage(surface, left, top, (rect.right() / scale) - left + 1, (rect.bottom() / scale) - top + 1);
    };
    if (whole) damage(QRect(QPoint(0, 0), size_));
    else
        for (const QRect& span : spans) damage(span.translated(image_.topLeft()));
    // A callback still pending belongs to an earlier frame. Dropping it leaves one outstanding,
    // for the latest commit.
    if (frame_) wl_callback_destroy(frame_);
    frame_ = wl_surface_frame(surface);
    static const wl_callback_listener done = {&Wayland_Buffers::Frame_Done};
    wl_callback_add_listener(frame_, &done, this);
    wl_surface_commit(surface);
    wl_display_flush(display_);

    sent.busy = true;
    for (int i = 0; i < Count; ++i) {
        if (i == current_) continue;
        std::vector<QRect>& stale = buffers_[static_cast<size_t>(i)].stale;
        if (whole || stale.size() + spans.size() > Most_Stale) {
            // With 4090 spans stale and 10 new ones the sum passes 4096, and one rectangle
            // replaces them all.
            stale.assign(1, QRect(QPoint(0, 0), image_.size()));
        } else if (stale.size() != 1 || stale.front().size() != image_.size()) {
            // A lone rectangle of the image's full size already covers these spans, so they are
            // added only where there is none.
            stale.insert(stale.end(), spans.begin(), spans.end());
        }
    }
    sent_ = true;
    return true;
}

bool Wayland_Buffers::Free() {
    if (!sent_) return true;
    if (Target() != surface_) {  // Qt made the surface anew: the old one took its buffer with it
        // A release for the old surface's buffer may never come; left busy, it could hold up
        // frames for good.
        for (Buffer& buffer : buffers_) buffer.busy = false;
        return true;
    }
    for (int i = 0; i < Count; ++i)
        if (i != current_ && !buffers_[static_cast<size_t>(i)].busy) return true;
    return false;
}

// The search starts after the current buffer and wraps: with current_ at 1, next is (1 + 1) % 2 =
// 0. If no other buffer is free, the image is null and sent_ stays set, so the turn remains due.
QImage Wayland_Buffers::Turn(std::vector<QRect>& stale) {
    for (int i = 1; i < Count; ++i) {
        const int next = (current_ + i) % Count;
        Buffer& buffer = buffers_[static_cast<size_t>(next)];
        if (buffer.busy) continue;
        // Swapping hands over the rectangles and takes the caller's old storage in return, so both
        // vectors keep their capacity from frame to frame.
        stale.swap(buffer.stale);
        buffer.stale.clear();
        current_ = next;
        sent_ = false;
        return Image_Of(next);
    }
    return QImage();
}

void Wayland_Buffers::Released(void* data, wl_buffer* handle) {
    for (Buffer& buffer : static_cast<Wayland_Buffers*>(data)->buffers_)
        if (buffer.handle == handle) buffer.busy = false;
}

void Wayland_Buffers::Frame_Done(void* data, wl_callback* callback, uint32_t) {
    auto* self = static_cast<Wayland_Buffers*>(data);
    wl_callback_destroy(callback);
    // Cleared before frame_shown_ runs, so that a Present made from there does not destroy the
    // same callback twice.
    if (self->frame_ == callback) self->frame_ = nullptr;
    if (self->frame_shown_) self->frame_shown_();
}

bool Draw_Into(Raster::Canvas& canvas, std::unique_ptr<Wayland_Buffers>& buffers,
               std::unique_ptr<Wayland_Buffers> made) {
    if (!made) return false;
    canvas.Replace_Image(made->Image());
    // Whether the canvas took the image shows in where it now draws; on failure buffers is left as
    // it was.
    if (!canvas.Draws_Into(made->Memory())) return false;
    // The assignment unmaps the old buffers' memory, so it must follow the canvas's move to the
    // new.
    buffers = std::move(made);  // the old ones are no longer drawn into
    return true;
}

void Turn_Buffers(Raster::Canvas& canvas, Wayland_Buffers* buffers, std::vector<QRect>& stale) {
    if (!buffers || !buffers->Turn_Due() || !canvas.Draws_Into(buffers->Memory())) return;
    QImage next = buffers->Turn(stale);
    if (!next.isNull()) canvas.Swap_Image(std::move(next), stale);
}

void Drop_Buffers(Raster::Canvas& canvas, std::unique_ptr<Wayland_Buffers>& buffers) {
    // The canvas has to leave the shared memory before reset unmaps it. buffers must not be null
    // here.
    if (canvas.Draws_Into(buffers->Memory())) {
        QImage own(canvas.Image().size(), canvas.Image().format());
        if (own.isNull()) canvas.Release_Image();
        canvas.Replace_Image(std::move(own));
    }
    buffers.reset();
}

bool Commit_Frame(Raster::Canvas& canvas, Wayland_Buffers& buffers, const std::vector<QRect>& spans, bool whole) {
    if (whole) canvas.Image();  // every band drawn, not just the changed ones
    if (!buffers.Present(spans, whole)) return false;
    // Reached only after a successful Present, so an unsent frame is not reported to the canvas as
    // sent.
    canvas.Image_Sent();
    return true;
}

}  // namespace Onscreen
