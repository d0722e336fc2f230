// Wayland's desktop layers: frames on a surface of our own that the compositor
// keeps on one of its layers (wlr-layer-shell), below or above the windows,
// see-through around the picture. The widget's own window is never shown.
#pragma once

#include <QMargins>
#include <QObject>
#include <QSize>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window/frame_gate.h"
#include "window/presenter.h"
#include "window/window_picture.h"

class QScreen;
struct wl_compositor;
struct wl_display;
struct wl_keyboard;
struct wl_seat;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

namespace Onscreen {

class Wayland_Buffers;

// Where the surface goes: its layer, its output, its size and the output's edges it keeps to.
struct Layer_Place {
    enum class Layer { Background = 0, Bottom = 1, Top = 2, Overlay = 3 } layer = Layer::Bottom;
    QScreen* screen = nullptr;  // its output; null: the compositor's choice
    QSize size;                 // surface pixels
    bool top = false, bottom = false, left = false, right = false;  // the edges anchored; none: centred
    QMargins margins;           // from the anchored edges
    bool keys = false;          // takes the keyboard (and the pointer); else both pass to what lies below
};

class Layer_Presenter : public QObject, public Presenter {
public:
    // A layer surface on Qt's Wayland connection, or null with why set to a few
    // words: not Wayland, no layer shell. The gate is told of each frame callback
    // asked for and come; frame_wanted() is called, from the event loop, when one
    // comes after a tick found the gate shut for it. key(text) takes each key
    // text typed on the surface; closed() is called when the compositor takes it away.
    static std::unique_ptr<Layer_Presenter> Create(Window_Picture& picture, Frame_Gate& gate, const Layer_Place& place,
                                                   std::function<void()> frame_wanted,
                                                   std::function<void(std::string)> key,
                                                   std::function<void()> closed, std::string& why);
    ~Layer_Presenter() override;
    Layer_Presenter(const Layer_Presenter&) = delete;
    Layer_Presenter& operator=(const Layer_Presenter&) = delete;

    void Present(Raster::Canvas& canvas, const Raster::Dirty_Bands& changed) override;
    void Wait_Until_Read() override;
    void Want_Whole() override { whole_ = true; }
    void Show_Whole() override;
    bool Ready() override;
    std::optional<bool> Own_Surface_Seen() const override { return configured_ && !closed_; }
    Route Frame_Route() const override { return Route::Wayland_Buffers; }

    // The evdev key code's key text on a US keyboard, or "" for one the clock does not take.
    static std::string Key_Text_Of_Code(uint32_t code);

private:
    Layer_Presenter(Window_Picture& picture, Frame_Gate& gate);
    void Frame_Callback_Came();
    // Whether the canvas draws into buffers of the surface's size, made here when
    // the widget's size or the image's place asks for new ones.
    bool Has_Buffers();
    void Present_To_Compositor(const std::vector<QRect>& spans, bool whole);
    void Take_Keyboard();

    static void Configured(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
                           uint32_t height);
    static void Closed(void* data, zwlr_layer_surface_v1* layer);

    Window_Picture& picture_;
    Frame_Gate& gate_;
    std::function<void()> frame_wanted_;
    std::function<void(std::string)> key_;
    std::function<void()> closed_call_;
    wl_display* display_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    zwlr_layer_shell_v1* shell_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    bool keyboard_in_ = false;  // the keyboard's focus is on our surface
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;
    int scale_ = 1;
    bool configured_ = false;  // the compositor's first configure came: buffers may be attached
    bool closed_ = false;
    std::vector<QRect> spans_;                     // a frame's spans, kept
    bool whole_ = true;                            // the next present repaints everything
    std::unique_ptr<Wayland_Buffers> wl_buffers_;  // what the canvas draws into, in turn
    std::vector<QRect> stale_;                     // the spans the buffer turned to lacks, kept
};

}  // namespace Onscreen
