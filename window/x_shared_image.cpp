// A canvas image in memory the X server reads from.
#include "window/x_shared_image.h"

#include <algorithm>

#include <QCoreApplication>
#include <cstdlib>
#include <sys/ipc.h>
#include <time.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/present.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include "window/x_connection.h"

namespace Onscreen {

namespace {

template <typename Reply>
struct Free_Reply {
    void operator()(Reply* reply) const { std::free(reply); }
};
template <typename Reply>
using Reply_Ptr = std::unique_ptr<Reply, Free_Reply<Reply>>;

// Whether the window's pixels are RGB32's words as they stand: depth 24, true
// colour with red, green and blue in the low three bytes, 32 bits a pixel, least
// significant byte first.
bool Takes_Rgb32(xcb_connection_t* connection, xcb_window_t window) {
    const Reply_Ptr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    const Reply_Ptr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    if (!geometry || !attributes || geometry->depth != 24) return false;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    bool words = false;
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem; xcb_format_next(&format))
        if (format.data->depth == 24) words = format.data->bits_per_pixel == 32;
    if (!words) return false;
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen))
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem; xcb_depth_next(&depth))
            for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem; xcb_visualtype_next(&visual))
                if (visual.data->visual_id == attributes->visual)
                    return visual.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                           visual.data->red_mask == 0xFF0000 && visual.data->green_mask == 0xFF00 &&
                           visual.data->blue_mask == 0xFF;
    return false;
}

// Whether the server can show frames by X Present from a pixmap over shared memory
// (with XFixes for their changed parts); DOTCLOCK_NO_PRESENT says not to try.
bool Can_Pace(xcb_connection_t* connection) {
    if (qEnvironmentVariableIsSet("DOTCLOCK_NO_PRESENT")) return false;
    const xcb_query_extension_reply_t* present = xcb_get_extension_data(connection, &xcb_present_id);
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (!present || !present->present || !xfixes || !xfixes->present) return false;
    const Reply_Ptr<xcb_shm_query_version_reply_t> shm(
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
    const Reply_Ptr<xcb_present_query_version_reply_t> present_version(xcb_present_query_version_reply(
        connection, xcb_present_query_version(connection, XCB_PRESENT_MAJOR_VERSION, XCB_PRESENT_MINOR_VERSION),
        nullptr));
    const Reply_Ptr<xcb_xfixes_query_version_reply_t> xfixes_version(xcb_xfixes_query_version_reply(
        connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
        nullptr));
    return shm && shm->shared_pixmaps && present_version && xfixes_version && xfixes_version->major_version >= 2;
}

// Memory the server is given as a file (MIT-SHM 1.2): it has no name, so nothing
// is left of it however the program ends. Null where the server cannot take it.
void* Attach_File_Memory(xcb_connection_t* connection, xcb_shm_seg_t segment, size_t bytes, bool read_only) {
    const Reply_Ptr<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
    if (!version || version->major_version < 1 || (version->major_version == 1 && version->minor_version < 2))
        return nullptr;
    const int file = memfd_create("dotclock-frame", MFD_CLOEXEC);
    if (file < 0) return nullptr;
    void* memory = ftruncate(file, static_cast<off_t>(bytes)) == 0
                       ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0)
                       : MAP_FAILED;
    if (memory == MAP_FAILED) {
        close(file);
        return nullptr;
    }
    // xcb closes the file once it is sent.
    xcb_generic_error_t* error = xcb_request_check(connection, xcb_shm_attach_fd_checked(connection, segment, file, read_only));
    if (error) {
        std::free(error);
        munmap(memory, bytes);
        return nullptr;
    }
    return memory;
}

// A System V segment, for a server without MIT-SHM 1.2. It is marked for removal
// as soon as it is attached here, so it goes with the last process that uses it
// (Linux lets the server attach it after that); only a kill between its making
// and that mark can leave it.
void* Attach_Segment(xcb_connection_t* connection, xcb_shm_seg_t segment, size_t bytes, bool read_only) {
    const int memory_id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (memory_id < 0) return nullptr;
    void* memory = shmat(memory_id, nullptr, 0);
    shmctl(memory_id, IPC_RMID, nullptr);
    if (memory == reinterpret_cast<void*>(-1)) return nullptr;
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, memory_id, read_only));
    if (error) {  // a server that cannot see this memory
        std::free(error);
        shmdt(memory);
        return nullptr;
    }
    return memory;
}

}  // namespace

std::unique_ptr<X_Shared_Image> X_Shared_Image::Create(WId window, QSize size, std::function<void()> exposed,
                                                       uint32_t first_serial) {
    xcb_connection_t* connection = Qt_Connection();
    // The request's sizes are 16-bit.
    if (!connection || window == 0 || size.isEmpty() || size.width() > 32767 || size.height() > 32767)
        return nullptr;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    const auto id = static_cast<xcb_window_t>(window);
    if (!extension || !extension->present || !Takes_Rgb32(connection, id)) return nullptr;

    const size_t bytes = static_cast<size_t>(size.width()) * static_cast<size_t>(size.height()) * 4;
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    // The server only reads it, unless a pixmap is to lie in it: the server takes none
    // over memory it may not write.
    const bool paced = Can_Pace(connection);
    size_t mapped = bytes;
    void* memory = Attach_File_Memory(connection, segment, bytes, !paced);
    if (!memory) {
        mapped = 0;
        memory = Attach_Segment(connection, segment, bytes, !paced);
    }
    if (!memory) return nullptr;

    std::unique_ptr<X_Shared_Image> image(new X_Shared_Image);
    image->connection_ = connection;
    image->window_ = id;
    image->segment_ = segment;
    image->memory_ = static_cast<uchar*>(memory);
    image->mapped_ = mapped;
    image->size_ = size;
    image->exposed_ = std::move(exposed);
    image->serial_ = first_serial;
    image->context_ = xcb_generate_id(connection);
    const uint32_t no_exposures = 0;
    xcb_create_gc(connection, image->context_, id, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
    image->clipped_context_ = xcb_generate_id(connection);
    xcb_create_gc(connection, image->clipped_context_, id, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
    QCoreApplication::instance()->installNativeEventFilter(image.get());
    if (paced) image->Start_Pacing();
    return image;
}

void X_Shared_Image::Start_Pacing() {
    const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
    xcb_generic_error_t* error = xcb_request_check(
        connection_, xcb_shm_create_pixmap_checked(connection_, pixmap, window_, static_cast<uint16_t>(size_.width()),
                                                   static_cast<uint16_t>(size_.height()), 24, segment_, 0));
    if (error) {  // a server whose pixmaps cannot lie in shared memory after all
        std::free(error);
        return;
    }
    pixmap_ = pixmap;
    region_ = xcb_generate_id(connection_);
    xcb_xfixes_create_region(connection_, region_, 0, nullptr);
    present_events_ = xcb_generate_id(connection_);
    xcb_present_select_input(connection_, present_events_, window_,
                             XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY | XCB_PRESENT_EVENT_MASK_IDLE_NOTIFY);
    present_opcode_ = xcb_get_extension_data(connection_, &xcb_present_id)->major_opcode;
}

X_Shared_Image::~X_Shared_Image() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    Wait_Read();
    if (pixmap_) {
        xcb_present_select_input(connection_, present_events_, window_, 0);  // which frees the context
        xcb_xfixes_destroy_region(connection_, region_);
        xcb_free_pixmap(connection_, pixmap_);  // the server keeps it while a frame on its way still needs it
    }
    xcb_free_gc(connection_, context_);
    xcb_free_gc(connection_, clipped_context_);
    xcb_shm_detach(connection_, segment_);
    xcb_flush(connection_);
    if (mapped_)
        munmap(memory_, mapped_);
    else
        shmdt(memory_);
}

QImage X_Shared_Image::Make_Image() const {
    return QImage(memory_, size_.width(), size_.height(), size_.width() * 4, QImage::Format_RGB32);
}

namespace {

constexpr size_t Most_Rectangles = 8192;

// Whether a window position fits the requests' 16-bit coordinates; none beyond
// them lies in any window.
bool Fits_Request(QPoint at) { return at.x() >= -32768 && at.x() <= 32767 && at.y() >= -32768 && at.y() <= 32767; }

}  // namespace

void X_Shared_Image::Put(xcb_gcontext_t context, const QRect& inside, QPoint at) {
    if (!Fits_Request(at)) return;
    xcb_shm_put_image(connection_, window_, context, static_cast<uint16_t>(size_.width()),
                      static_cast<uint16_t>(size_.height()), static_cast<uint16_t>(inside.x()),
                      static_cast<uint16_t>(inside.y()), static_cast<uint16_t>(inside.width()),
                      static_cast<uint16_t>(inside.height()), static_cast<int16_t>(at.x()),
                      static_cast<int16_t>(at.y()), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0);
}

void X_Shared_Image::Send(const QRect& rect, QPoint at) {
    const QRect inside = rect & QRect(QPoint(0, 0), size_);
    if (!inside.isEmpty()) Put(context_, inside, at + inside.topLeft() - rect.topLeft());
}

QRect X_Shared_Image::Clip_To(const std::vector<QRect>& spans) {
    clip_.clear();
    QRect all;
    for (const QRect& span : spans) {
        const QRect inside = span & QRect(QPoint(0, 0), size_);
        if (inside.isEmpty()) continue;
        all |= inside;
        clip_.push_back({static_cast<int16_t>(inside.x()), static_cast<int16_t>(inside.y()),
                         static_cast<uint16_t>(inside.width()), static_cast<uint16_t>(inside.height())});
    }
    return all;
}

void X_Shared_Image::Send_Spans(const std::vector<QRect>& spans, QPoint at) {
    // A list longer than a request may carry goes a span a request.
    if (spans.size() > Most_Rectangles || !Fits_Request(at)) {
        for (const QRect& span : spans) Send(span, at + span.topLeft());
        return;
    }
    const QRect all = Clip_To(spans);
    if (clip_.empty()) return;
    xcb_set_clip_rectangles(connection_, XCB_CLIP_ORDERING_YX_BANDED, clipped_context_, static_cast<int16_t>(at.x()),
                            static_cast<int16_t>(at.y()), static_cast<uint32_t>(clip_.size()), clip_.data());
    Put(clipped_context_, all, at + all.topLeft());
}

void X_Shared_Image::Send_Paced(const std::vector<QRect>& spans, QPoint at) {
    const QRect all = Clip_To(spans);
    if (clip_.empty() || !Fits_Request(at)) return;
    if (clip_.size() > Most_Rectangles)  // a list longer than a request may carry: what holds them all
        clip_.assign(1, {static_cast<int16_t>(all.x()), static_cast<int16_t>(all.y()),
                         static_cast<uint16_t>(all.width()), static_cast<uint16_t>(all.height())});
    xcb_xfixes_set_region(connection_, region_, static_cast<uint32_t>(clip_.size()), clip_.data());
    // While frames come one a refresh, each is aimed at the refresh after the last
    // one's, and one too late for it goes at once rather than a whole refresh later
    // (a server that rounds its count of refreshes would skip every other one);
    // after a pause, at the next refresh.
    uint64_t target = 0;
    uint32_t options = XCB_PRESENT_OPTION_NONE;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t now_us = static_cast<uint64_t>(now.tv_sec) * 1000000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
    constexpr uint64_t recent_us = 50000;
    if (last_msc_ > 0 && now_us >= last_ust_ && now_us - last_ust_ < recent_us) {
        target = last_msc_ + 1;
        options = XCB_PRESENT_OPTION_ASYNC;
    }
    // The region is in the pixmap's pixels; the offsets place the pixmap in the window.
    xcb_present_pixmap(connection_, window_, pixmap_, ++serial_, XCB_NONE, region_, static_cast<int16_t>(at.x()),
                       static_cast<int16_t>(at.y()), XCB_NONE, XCB_NONE, XCB_NONE, options, target, 0, 0, 0,
                       nullptr);
    xcb_flush(connection_);
    completed_ = idle_ = false;
    paced_sent_.start();
}

void X_Shared_Image::When_Landed(uint32_t serial, std::function<void()> landed) {
    landing_ = serial;
    landed_ = std::move(landed);
}

bool X_Shared_Image::Paced_In_Flight() const {
    constexpr qint64 longest_wait_ms = 1000;
    return !(completed_ && idle_) && paced_sent_.isValid() && paced_sent_.elapsed() < longest_wait_ms;
}

void X_Shared_Image::Fill(const QRect& rect, QRgb colour) {
    colour &= 0xFFFFFF;  // a 24-bit TrueColor pixel, as the shared image's words are
    if (colour != fill_) {
        fill_ = colour;
        xcb_change_gc(connection_, context_, XCB_GC_FOREGROUND, &fill_);
    }
    const QRect inside = rect & QRect(-32768, -32768, 65535, 65535);  // the request's coordinates are 16-bit
    if (inside.isEmpty()) return;
    const xcb_rectangle_t box{static_cast<int16_t>(inside.x()), static_cast<int16_t>(inside.y()),
                              static_cast<uint16_t>(std::min(inside.width(), 65535)),
                              static_cast<uint16_t>(std::min(inside.height(), 65535))};
    xcb_poly_fill_rectangle(connection_, window_, context_, 1, &box);
}

void X_Shared_Image::Flush() {
    Wait_Read();  // one reply outstanding at a time
    read_ = xcb_get_input_focus(connection_);
    reading_ = true;
    xcb_flush(connection_);
}

void X_Shared_Image::Finish_Read() {
    reading_ = false;
    std::free(xcb_get_input_focus_reply(connection_, read_, nullptr));
}

bool X_Shared_Image::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (pixmap_ && (event->response_type & 0x7f) == XCB_GE_GENERIC &&
        static_cast<const xcb_ge_generic_event_t*>(message)->extension == present_opcode_) {
        const auto* present = static_cast<const xcb_present_generic_event_t*>(message);
        if (present->event != present_events_) return false;
        const bool flying = !(completed_ && idle_);
        if (present->evtype == XCB_PRESENT_EVENT_COMPLETE_NOTIFY) {
            const auto* complete = static_cast<const xcb_present_complete_notify_event_t*>(message);
            if (complete->serial == serial_) completed_ = true;
            if (landed_ && complete->serial == landing_) std::exchange(landed_, {})();
            if (complete->kind == XCB_PRESENT_COMPLETE_KIND_PIXMAP) {
                last_msc_ = complete->msc;
                last_ust_ = complete->ust;
            }
        }
        if (present->evtype == XCB_PRESENT_EVENT_IDLE_NOTIFY &&
            static_cast<const xcb_present_idle_notify_event_t*>(message)->serial == serial_)
            idle_ = true;
        if (flying && completed_ && idle_ && shown_) shown_();
        return true;  // ours alone
    }
    if ((event->response_type & 0x7f) != XCB_EXPOSE) return false;
    if (static_cast<const xcb_expose_event_t*>(message)->window == window_ && exposed_) exposed_();
    return false;  // Qt handles it too
}

}  // namespace Onscreen
