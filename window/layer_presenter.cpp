// Wayland's desktop layers: a layer surface of our own, its buffers and its keys.
#include "window/layer_presenter.h"

#include <QGuiApplication>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "surface/keys.h"
#include "window/wayland_buffers.h"
#include "wlr-layer-shell-unstable-v1-client.h"

namespace Onscreen {

namespace {

// The versions asked for: the layer shell's 3 (its destroy), though only version 1's
// requests are sent; wl_seat's 4, whose keyboard events the listener below knows.
constexpr uint32_t Shell_Version = 3, Compositor_Version = 4, Seat_Version = 4;

// Filled in by the registry listener during Bind_Globals; want_seat goes the other way and tells
// the listener whether to bind a seat. The handles belong to whoever receives the struct: Create
// either hands them to the presenter or destroys them.
struct Globals {
    wl_compositor* compositor = nullptr;
    zwlr_layer_shell_v1* shell = nullptr;
    wl_seat* seat = nullptr;
    uint32_t capabilities = 0;
    bool want_seat = false;
};

// Binding a global at a higher version than the compositor offers is a protocol error, so the
// smaller number wins: offered 1 with 3 wanted gives 1, offered 5 gives 3.
uint32_t Up_To(uint32_t offered, uint32_t most) { return std::min(offered, most); }

// The globals bound on a queue of our own so that Qt's events are not dispatched
// here, then moved to the default queue Qt dispatches.
Globals Bind_Globals(wl_display* display, bool want_seat) {
    Globals found;
    found.want_seat = want_seat;
    wl_event_queue* queue = wl_display_create_queue(display);
    // All handles are still null here, which Create reports as having no layer shell.
    if (!queue) return found;
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    if (wrapper) {
        // The wrapper carries the queue, and the registry made from it inherits that queue, as do
        // the globals bound through the registry. Setting the queue on the display itself would
        // change it for Qt too.
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
        wl_registry* registry = wl_display_get_registry(wrapper);
        static const wl_registry_listener listener = {
            [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
                auto* globals = static_cast<Globals*>(data);
                // The first global of each kind is kept; without the null checks a second seat,
                // say, would overwrite the first handle and leak it.
                if (!globals->compositor && std::strcmp(interface, wl_compositor_interface.name) == 0)
                    globals->compositor = static_cast<wl_compositor*>(wl_registry_bind(
                        registry, name, &wl_compositor_interface, Up_To(version, Compositor_Version)));
                else if (!globals->shell && std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0)
                    globals->shell = static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(
                        registry, name, &zwlr_layer_shell_v1_interface, Up_To(version, Shell_Version)));
                else if (globals->want_seat && !globals->seat && std::strcmp(interface, wl_seat_interface.name) == 0)
                    globals->seat = static_cast<wl_seat*>(
                        wl_registry_bind(registry, name, &wl_seat_interface, Up_To(version, Seat_Version)));
            },
            [](void*, wl_registry*, uint32_t) {},
        };
        // The listener writes into a local variable, so the registry must be destroyed before this
        // function returns, or a later event would write to a dead object.
        wl_registry_add_listener(registry, &listener, &found);
        // The compositor announces its globals before it answers the round trip, so once this
        // returns the listener has seen those that exist now.
        const bool answered = wl_display_roundtrip_queue(display, queue) >= 0;
        // This must come before the queue is destroyed. The surface, layer surface and keyboard
        // made from these proxies later inherit the default queue, and so their events arrive
        // through Qt's own dispatch.
        for (wl_proxy* proxy : {reinterpret_cast<wl_proxy*>(found.compositor), reinterpret_cast<wl_proxy*>(found.shell),
                                reinterpret_cast<wl_proxy*>(found.seat)})
            if (proxy) wl_proxy_set_queue(proxy, nullptr);
        // A null shell sends Create down its failure path, which still destroys the compositor and
        // the seat if they were bound.
        if (!answered) found.shell = nullptr;  // a broken connection: Qt will say so
        wl_registry_destroy(registry);
        wl_proxy_wrapper_destroy(wrapper);
    }
    wl_event_queue_destroy(queue);
    return found;
}

// The shell's destroy request came with version 3. On an older binding it may not be sent, so the
// proxy is only freed on this side.
void Destroy_Shell(zwlr_layer_shell_v1* shell) {
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(shell)) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION)
        zwlr_layer_shell_v1_destroy(shell);
    else
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(shell));
}

// Evdev key codes (linux/input-event-codes.h) and their key names, or characters
// as a US keyboard types them: the clock's keys without a keymap to read.
constexpr std::array<std::pair<uint32_t, std::string_view>, 25> Code_Names = {{
    {1, "esc"},     {28, "enter"},  {96, "enter"},  {14, "backspace"}, {57, "space"},
    {102, "home"},  {103, "up"},    {104, "pgup"},  {105, "left"},     {106, "right"},
    {107, "end"},   {108, "down"},  {109, "pgdn"},  {110, "ins"},      {111, "del"},
    {59, "f1"},     {60, "f2"},     {61, "f3"},     {62, "f4"},        {63, "f5"},
    {64, "f6"},     {65, "f7"},     {66, "f8"},     {67, "f9"},        {68, "f10"},
}};
// A run of keys with consecutive codes: the code less first is the index into keys. In the row
// from 16, code 20 has index 4 and gives "t".
struct Key_Row {
    uint32_t first;  // the code of its first key
    std::string_view keys;
};
constexpr Key_Row Rows[] = {{2, "1234567890-="}, {16, "qwertyuiop[]"}, {30, "asdfghjkl;'`"}, {43, "\\zxcvbnm,./"}};

}  // namespace

// Named keys are looked up first, then the character rows. No modifier is considered, so letters
// come out in lower case and digits stay digits with Shift held. A code in none of the tables,
// such as 15 between the first two rows, gives an empty text.
std::string Layer_Presenter::Key_Text_Of_Code(uint32_t code) {
    for (const auto& [known, name] : Code_Names)
        if (known == code) return Surface::Key_Text_Of_Name(name).value_or(std::string());
    if (code == 87 || code == 88) return Surface::Key_Text_Of_Name(code == 87 ? "f11" : "f12").value_or(std::string());
    // The comparison with first has to precede the subtraction: the codes are unsigned, and a
    // smaller one would wrap round to a huge index.
    for (const Key_Row& row : Rows)
        if (code >= row.first && code - row.first < row.keys.size()) return std::string(1, row.keys[code - row.first]);
    return {};
}

// Both references are kept and the destructor still uses the picture, so the picture and the gate
// must outlive the presenter.
Layer_Presenter::Layer_Presenter(Window_Picture& picture, Frame_Gate& gate) : picture_(picture), gate_(gate) {}

// Binds the globals, builds the surface and its layer role, sets its place and commits it without
// a buffer. Frames can go out only after the compositor answers with a configure event, which
// arrives later through Qt's event loop. The text in why is set only where null is returned.
std::unique_ptr<Layer_Presenter> Layer_Presenter::Create(Window_Picture& picture, Frame_Gate& gate,
                                                         const Layer_Place& place,
                                                         std::function<void()> frame_wanted,
                                                         std::function<void(std::string)> key,
                                                         std::function<void()> closed, std::string& why) {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        why = "not on Wayland";
        return nullptr;
    }
    // The connection belongs to Qt; it is borrowed here and never closed by the presenter.
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* display = native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
    if (!display) {
        why = "no Wayland connection";
        return nullptr;
    }
    const Globals globals = Bind_Globals(display, place.keys);
    // The seat is not required: without one the surface still shows, but takes no keys. No
    // presenter exists yet to own the handles, so whatever was bound is destroyed here one by one.
    if (!globals.compositor || !globals.shell) {
        if (globals.compositor) wl_compositor_destroy(globals.compositor);
        if (globals.shell) Destroy_Shell(globals.shell);
        if (globals.seat) wl_seat_destroy(globals.seat);
        why = "the compositor has no layer shell (wlr-layer-shell)";
        return nullptr;
    }
    // From here on the destructor releases the handles. The constructor is private, which rules
    // out std::make_unique.
    std::unique_ptr<Layer_Presenter> made(new Layer_Presenter(picture, gate));
    made->frame_wanted_ = std::move(frame_wanted);
    made->key_ = std::move(key);
    made->closed_call_ = std::move(closed);
    made->display_ = display;
    made->compositor_ = globals.compositor;
    made->shell_ = globals.shell;
    made->seat_ = globals.seat;
    made->surface_ = wl_compositor_create_surface(globals.compositor);
    // A null output leaves the choice to the compositor, both when no screen was named and when Qt
    // has no output for it.
    auto* output = place.screen && native
                       ? static_cast<wl_output*>(native->nativeResourceForScreen("output", place.screen))
                       : nullptr;
    // The layer is passed as a plain number, so the values of Layer_Place::Layer must stay equal
    // to the protocol's, from 0 for the background to 3 for the overlay.
    made->layer_ = zwlr_layer_shell_v1_get_layer_surface(globals.shell, made->surface_, output,
                                                         static_cast<uint32_t>(place.layer), "dotclock");
    // Static because libwayland keeps the pointer to the listener. The object's address given with
    // it stays valid when the unique_ptr is moved to the caller.
    static const zwlr_layer_surface_v1_listener listener = {&Layer_Presenter::Configured, &Layer_Presenter::Closed};
    zwlr_layer_surface_v1_add_listener(made->layer_, &listener, made.get());
    // A size of 0 would ask the compositor to choose, which the protocol allows only with opposite
    // edges anchored; hence at least 1 each way.
    zwlr_layer_surface_v1_set_size(made->layer_, static_cast<uint32_t>(std::max(1, place.size.width())),
                                   static_cast<uint32_t>(std::max(1, place.size.height())));
    uint32_t anchors = 0;
    if (place.top) anchors |= ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP;
    if (place.bottom) anchors |= ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM;
    if (place.left) anchors |= ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT;
    if (place.right) anchors |= ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;
    zwlr_layer_surface_v1_set_anchor(made->layer_, anchors);
    // The protocol's order is top, right, bottom, left, unlike that of QMargins' constructor,
    // which starts at the left.
    zwlr_layer_surface_v1_set_margin(made->layer_, place.margins.top(), place.margins.right(), place.margins.bottom(),
                                     place.margins.left());
    zwlr_layer_surface_v1_set_exclusive_zone(made->layer_, 0);  // windows are not pushed aside
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        made->layer_, place.keys ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                                 : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    if (!place.keys) {  // clicks reach what lies below
        // An empty region takes no input, whereas a null one would mean the whole surface. The
        // compositor copies the region, so it can be destroyed at once.
        wl_region* none = wl_compositor_create_region(globals.compositor);
        wl_surface_set_input_region(made->surface_, none);
        wl_region_destroy(none);
    }
    // Size, anchors, margins and input region are pending state until this commit, which also
    // prompts the first configure. Attaching a buffer before that configure is acknowledged is a
    // protocol error.
    wl_surface_commit(made->surface_);  // no buffer until the first configure
    if (made->seat_) made->Take_Keyboard();
    // Requests wait in the client's own buffer until flushed; this sends them now instead of at
    // Qt's next flush.
    wl_display_flush(display);
    return made;
}

Layer_Presenter::~Layer_Presenter() {
    if (wl_buffers_) picture_.canvas.Release_Image();  // before the memory it lies in goes
    wl_buffers_.reset();
    if (keyboard_) {
        // The release request exists from wl_seat version 3 on and tells the compositor to drop
        // its side as well; an older binding can only free the proxy.
        if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(keyboard_)) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
            wl_keyboard_release(keyboard_);
        else
            wl_keyboard_destroy(keyboard_);
    }
    if (seat_) wl_seat_destroy(seat_);
    // The layer surface is a role on the wl_surface and has to go before it.
    if (layer_) zwlr_layer_surface_v1_destroy(layer_);
    if (surface_) wl_surface_destroy(surface_);
    if (shell_) Destroy_Shell(shell_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (display_) wl_display_flush(display_);
}

// The seat's keyboard, once it has one; its keys while our surface has its focus.
void Layer_Presenter::Take_Keyboard() {
    static const wl_seat_listener seat_listener = {
        [](void* data, wl_seat*, uint32_t capabilities) {
            auto* self = static_cast<Layer_Presenter*>(data);
            const bool has = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
            // Capabilities are announced again whenever they change, so a second event with the
            // keyboard still there must not fetch another one.
            if (has && !self->keyboard_) {
                // The keymap arrives as a file descriptor that the receiver owns; it is unused
                // here, but left open it would leak with every keymap sent.
                static const wl_keyboard_listener keyboard_listener = {
                    [](void*, wl_keyboard*, uint32_t, int32_t keymap, uint32_t) { close(keymap); },
                    [](void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
                        auto* self = static_cast<Layer_Presenter*>(data);
                        // A client's keyboard reports focus for all of its surfaces, Qt's windows
                        // included, so the surface has to be compared.
                        self->keyboard_in_ = surface == self->surface_;
                    },
                    [](void* data, wl_keyboard*, uint32_t, wl_surface*) {
                        static_cast<Layer_Presenter*>(data)->keyboard_in_ = false;
                    },
                    [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t code, uint32_t state) {
                        auto* self = static_cast<Layer_Presenter*>(data);
                        // Releases are ignored, and a held key gives one text, since the
                        // compositor leaves repeating to the client and nothing here repeats. key_
                        // runs directly inside the event dispatch, unlike the queued calls for
                        // frames and closing.
                        if (!self->keyboard_in_ || state != WL_KEYBOARD_KEY_STATE_PRESSED || !self->key_) return;
                        if (std::string text = Key_Text_Of_Code(code); !text.empty()) self->key_(std::move(text));
                    },
                    [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
                    [](void*, wl_keyboard*, int32_t, int32_t) {},
                };
                self->keyboard_ = wl_seat_get_keyboard(self->seat_);
                wl_keyboard_add_listener(self->keyboard_, &keyboard_listener, self);
            } else if (!has && self->keyboard_) {
                wl_keyboard_destroy(self->keyboard_);
                self->keyboard_ = nullptr;
                self->keyboard_in_ = false;
            }
        },
        [](void*, wl_seat*, const char*) {},
    };
    wl_seat_add_listener(seat_, &seat_listener, this);
}

void Layer_Presenter::Configured(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t, uint32_t) {
    auto* self = static_cast<Layer_Presenter*>(data);
    // Our size stands whatever the compositor suggests: it centres the surface on its anchors.
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    // Later configures need only the acknowledgement, as the size does not follow them.
    if (self->configured_) return;
    // Set before Show_Whole, because Has_Buffers refuses to make buffers until it is true.
    self->configured_ = true;
    self->Show_Whole();
    // Queued so that drawing starts from the event loop and not inside the Wayland dispatch. With
    // self as the context, Qt drops the call if the presenter is destroyed first.
    if (self->frame_wanted_)
        QMetaObject::invokeMethod(
            self, [self] { if (self->frame_wanted_) self->frame_wanted_(); }, Qt::QueuedConnection);
}

void Layer_Presenter::Closed(void* data, zwlr_layer_surface_v1*) {
    auto* self = static_cast<Layer_Presenter*>(data);
    // From now on Has_Buffers returns false, so later frames are dropped even before the queued
    // call reaches the owner.
    self->closed_ = true;
    if (self->closed_call_)
        QMetaObject::invokeMethod(
            self, [self] { if (self->closed_call_) self->closed_call_(); }, Qt::QueuedConnection);
}

void Layer_Presenter::Show_Whole() {
    // Set first so that the request survives when no buffers can be had: the next Present that
    // gets them then repaints everything.
    whole_ = true;
    if (!Has_Buffers()) return;
    whole_ = false;
    Present_To_Compositor({}, true);
}

void Layer_Presenter::Frame_Callback_Came() {
    // The gate ends its wait either way; a frame is asked for only if a tick wanted one meanwhile.
    if (!gate_.Callback_Came()) return;
    QMetaObject::invokeMethod(
        this, [this] { if (frame_wanted_) frame_wanted_(); }, Qt::QueuedConnection);
}

// Also true before any buffers exist, since it is Present that makes them; otherwise the first
// frame would never be drawn.
bool Layer_Presenter::Ready() { return !(wl_buffers_ && !wl_buffers_->Free()); }

void Layer_Presenter::Wait_Until_Read() {
    Turn_Buffers(picture_.canvas, wl_buffers_.get(), stale_);
}

bool Layer_Presenter::Has_Buffers() {
    if (!configured_ || closed_) return false;
    Raster::Canvas& canvas = picture_.canvas;
    // Whole device pixels a surface pixel, at least the picture's: the image lies within.
    const int scale = std::max(1, static_cast<int>(std::ceil(picture_.ratio - 1e-6)));
    // The buffer scale is a whole number, so a ratio of 1.5 gives 2. The 1e-6 taken off before
    // rounding up keeps a ratio of 2.0000001 from becoming 3.
    if (scale != scale_) {
        wl_surface_set_buffer_scale(surface_, scale);  // applies with the next buffer's commit
        scale_ = scale;
    }
    // A multiple of the scale, as the protocol demands of an attached buffer: a widget of 400 by
    // 100 at scale 2 needs 800 by 200.
    const QSize size = picture_.widget.size() * scale_;
    const QRect image = picture_.image;
    // The image's place counts as well as the size, because the canvas draws straight into that
    // part of the buffer.
    if (wl_buffers_ && wl_buffers_->Size() == size && wl_buffers_->Image_Rect() == image) return true;
    if (canvas.Allocated()) {
        if (Draw_Into(canvas, wl_buffers_,
                      Wayland_Buffers::Create_On(display_, surface_, scale_, size, image,
                                                 [this] { Frame_Callback_Came(); }, canvas.Sees_Through()))) {
            // New buffers hold nothing of the picture yet, so changed spans alone would leave the
            // rest unpainted.
            whole_ = true;
            return true;
        }
    }
    if (wl_buffers_) {  // back to memory of its own until buffers can be made
        Drop_Buffers(canvas, wl_buffers_);
        whole_ = true;
    }
    return false;
}

void Layer_Presenter::Present_To_Compositor(const std::vector<QRect>& spans, bool whole) {
    // Dereferences the buffers, so callers first need a true from Has_Buffers. The gate waits only
    // when the commit reports success; otherwise it would wait for a callback that was not
    // requested.
    if (Commit_Frame(picture_.canvas, *wl_buffers_, spans, whole)) gate_.Await_Callback();
}

void Layer_Presenter::Present(Raster::Canvas& canvas, const Raster::Dirty_Bands& changed) {
    if (!Has_Buffers()) return;  // nothing shows until the compositor's first configure
    spans_.clear();
    canvas.For_Each_Drawn_Span(changed, [&](const QImage&, const QRect& span) { spans_.push_back(span); });
    // Read after Has_Buffers, which may just have set it along with new buffers. When Has_Buffers
    // fails, the early return leaves the flag standing for a later frame.
    const bool whole = whole_;
    whole_ = false;
    // With no spans and no full repaint due nothing is committed, and the gate is not made to
    // wait.
    if (whole || !spans_.empty()) Present_To_Compositor(spans_, whole);
}

}  // namespace Onscreen
