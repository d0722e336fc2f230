// The Host layer over Qt: a QDialog per dialog handle that turns Qt events into messages.
#include "app/host.h"

#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "app/place.h"
#include "app/screens.h"
#include "frame/frame_step.h"
#include "frame/tick_batch.h"
#include "render/render.h"
#include "surface/registry.h"
#include "window/foreign_window.h"
#include "window/frame_extents.h"
#include "window/layer_presenter.h"
#include "window/widget.h"
#include "window/x_desk.h"
#include "window/x_mapping.h"

namespace {

constexpr int Idle_Pointer_Ms = 2000;
constexpr int Foreign_Check_Ms = 500;  // how often the window drawn into is measured

using Host::Chosen;
using Host::Fitted;
using Host::Placement;

class Host_Dialog : public QDialog {
public:
    explicit Host_Dialog(Dialog_Handle handle) : handle_(handle) {
        const bool window = Chosen().kind == Placement::Kind::Window;
        Qt::WindowFlags flags = Qt::Window;
        // On a layer the window is never shown, or it is shown in the layer's stead, borderless.
        if (!window || Chosen().borderless || Chosen().layer != Placement::Layer::None)
            flags |= Qt::FramelessWindowHint;
        if (window && Chosen().above) flags |= Qt::WindowStaysOnTopHint;
        if (window && Chosen().desk) flags |= Qt::WindowStaysOnBottomHint | Qt::WindowDoesNotAcceptFocus;
        setWindowFlags(flags);
        setAttribute(Qt::WA_DeleteOnClose, false);
    }

    void Send(uint32_t message, uintptr_t first = 0, intptr_t second = 0) {
        if (procedure && !destroyed) procedure(handle_, message, first, second);
    }

    Dialog_Handle Handle() const { return handle_; }

    Dialog_Procedure procedure = nullptr;
    bool destroyed = false;
    bool modal = false;  // inside ShowModal's loop
    std::map<int32_t, QTimer*> timers;  // children of the dialog
    Onscreen::Surface_Widget* surface = nullptr;
    // Every screen: a window each, drawn through one surface; the dialog itself is never shown.
    std::unique_ptr<Host::Screen_Clocks> screens;

protected:
    // The window manager's close (Alt+F4) ends the dialog like EndDialog(dialog, 0).
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        Host::EndDialog(handle_, 0);
    }

    // QDialog's own cancel (Escape when the surface lacks focus) is the cancel command.
    void reject() override { Send(WM_COMMAND, IDCANCEL); }

    // A fitted surface covers the window whatever its size; a window stays within
    // its screen's free area, where a window manager let it grow past it.
    void resizeEvent(QResizeEvent*) override {
        const QSize most = Host::Largest_Window();
        if (Chosen().kind == Placement::Kind::Window && (width() > most.width() || height() > most.height())) {
            resize(size().boundedTo(most));
            return;
        }
        if (surface && Fitted()) surface->setGeometry(rect());
    }

private:
    Dialog_Handle handle_;
};

std::map<Dialog_Handle, Host_Dialog*>& Dialogs() {
    static std::map<Dialog_Handle, Host_Dialog*> dialogs;
    return dialogs;
}

Host_Dialog* Find(Dialog_Handle dialog) {
    const auto found = Dialogs().find(dialog);
    return found == Dialogs().end() ? nullptr : found->second;
}

// The window drawn into may change its size (a preview pane) or go away.
void Follow_Foreign(Host_Dialog* host, Dialog_Handle dialog) {
    auto* check = new QTimer(host);
    QObject::connect(check, &QTimer::timeout, host, [host, dialog] {
        uint64_t id = Host::Foreign_Window();
        QSize size;
        std::string error;
        if (!Onscreen::Foreign_Window_Size(id, size, error)) Host::EndDialog(dialog, 0);
        else if (const QRect area = Host::Foreign_Area(size); area != host->geometry()) host->setGeometry(area);
    });
    check->start(Foreign_Check_Ms);
}

// Distance between two rectangles, 0 where they touch or overlap.
int64_t Distance(const QRect& a, const QRect& b) {
    const int64_t dx = std::max<int64_t>({0, int64_t{a.left()} - b.right(), int64_t{b.left()} - a.right()});
    const int64_t dy = std::max<int64_t>({0, int64_t{a.top()} - b.bottom(), int64_t{b.top()} - a.bottom()});
    return dx * dx + dy * dy;
}

// A window's frame that would lie wholly off every screen moves onto the nearest
// one's free area, where a person can reach it.
QRect Onto_A_Screen(QRect frame) {
    const QScreen* nearest = nullptr;
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().intersects(frame)) return frame;
        if (!nearest || Distance(screen->geometry(), frame) < Distance(nearest->geometry(), frame)) nearest = screen;
    }
    if (!nearest) return frame;
    const QRect area = nearest->availableGeometry();
    frame.moveTo(std::clamp(frame.x(), area.x(), std::max(area.x(), area.right() + 1 - frame.width())),
                 std::clamp(frame.y(), area.y(), std::max(area.y(), area.bottom() + 1 - frame.height())));
    return frame;
}

// A fitted picture drawn anew at its screen's size and scale.
void Refit(Onscreen::Surface_Widget& surface) {
    if (Fitted()) surface.Fit(Picture_Width, Picture_Height);
}

// On Wayland, the surface's frames on the compositor's layer that the placement
// names, a Window's geometry anchoring it, else covering screen; where there is
// no layer shell, the window borderless as it is, said once in one line.
void Put_On_Layer(Onscreen::Surface_Widget& surface, QScreen* screen, std::function<void()> closed) {
    using Layer = Placement::Layer;
    const Placement& placed = Chosen();
    // The layer asked for; a desk clock on Wayland lies on the bottom one.
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    const Layer layer = placed.layer != Layer::None ? placed.layer : placed.desk && wayland ? Layer::Bottom : Layer::None;
    if (layer == Layer::None) return;
    Onscreen::Layer_Place place;
    using Layer_Of = Onscreen::Layer_Place::Layer;
    place.layer = layer == Layer::Background ? Layer_Of::Background
                  : layer == Layer::Bottom   ? Layer_Of::Bottom
                  : layer == Layer::Top      ? Layer_Of::Top
                                             : Layer_Of::Overlay;
    // On the screen asked for, or every one; else where the compositor puts it.
    place.screen = Host::Every_Screen() || !placed.screen.empty() ? screen : nullptr;
    if (placed.kind == Placement::Kind::Window) {
        place.size = QSize(placed.width, placed.height);
        if (placed.positioned) {  // as X geometry places a window: -0+0 is the top right corner
            place.right = placed.x_from_right;
            place.left = !placed.x_from_right;
            place.bottom = placed.y_from_bottom;
            place.top = !placed.y_from_bottom;
            place.margins = QMargins(placed.x, placed.y, placed.x, placed.y);
        }
    } else {
        place.size = surface.size();
        place.top = place.bottom = place.left = place.right = true;
    }
    place.keys = layer == Layer::Overlay;
    std::string why;
    if (surface.Put_On_Layer(place, std::move(closed), why)) return;
    static bool said = false;
    if (!said)
        std::fprintf(stderr, "dotclock: %s: %s: an ordinary borderless window instead\n",
                     placed.layer != Layer::None ? "--layer" : "--desk", why.c_str());
    said = true;
}

// Whether windows can be see-through: a compositing manager runs, as every
// Wayland compositor is one.
bool Composited(QScreen* screen) {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return true;
    return Onscreen::X_Compositing(screen);
}

// The clock's surface over window, which goes on screen, as the placement asks.
Onscreen::Surface_Widget* Make_Surface(Host_Dialog* host, QWidget* window, QScreen* screen, QRect geometry,
                                       int32_t control_id) {
    const double dpi_y = screen ? screen->logicalDotsPerInchY() : 96.0;
    const double pixel_ratio = screen ? screen->devicePixelRatio() : 1.0;
    auto* surface = new Onscreen::Surface_Widget(window, geometry.width(), geometry.height(), dpi_y, pixel_ratio);
    surface->setGeometry(geometry);
    // A click ends the full-screen clock; a window is clicked to be focused or moved,
    // and ends by Escape or its close button.
    if (Chosen().kind != Placement::Kind::Window)
        surface->On_Click = [host, control_id] { host->Send(WM_COMMAND, static_cast<uint32_t>(control_id)); };
    surface->On_Frame_Wanted = [host] { host->Send(WM_PAINT); };
    surface->Before_Input = [host] { host->Send(WM_KEYDOWN); };
    surface->On_Paint_Failure = [] {
        std::fputs("dotclock: cannot paint the window (out of memory)\n", stderr);
        std::_Exit(1);
    };
    // The readable sign fills its window's shape; every screen shares one frame, so
    // there each keeps the standard picture.
    surface->Shape_To_Window(Readable_Motion != 0 && !Host::Every_Screen());
    Refit(*surface);
    if (Chosen().kind == Placement::Kind::Foreign) surface->Set_Input(false);  // the screensaver's owner takes them
    if (Chosen().desk && !Chosen().clickable) surface->Set_Input(false);      // they go to what lies below
    if (window->testAttribute(Qt::WA_TranslucentBackground)) surface->See_Through();
    surface->Set_Bars(Raster::To_Rgb(Background_Colour));
    if (Chosen().kind == Placement::Kind::Full_Screen) surface->Hide_Idle_Pointer(Idle_Pointer_Ms);
    if (Chosen().fps > 0) surface->Cap_Frames(Chosen().fps);
    // A screen's clock of --screen all goes with its screen; a single clock whose
    // surface the compositor takes away (its output gone) ends.
    std::function<void()> closed;
    if (!Host::Every_Screen())
        closed = [handle = host->Handle()] {
            std::fputs("dotclock: the compositor took the clock's layer surface away\n", stderr);
            Host::EndDialog(handle, 0);
        };
    Put_On_Layer(*surface, screen, std::move(closed));
    return surface;
}

}  // namespace

namespace Host {

void Dialog_Size(int32_t& width, int32_t& height) {
    switch (Chosen().kind) {
    case Placement::Kind::Window:
        width = Chosen().width;
        height = Chosen().height;
        return;
    case Placement::Kind::Foreign:
        width = Foreign_Area(Foreign_Size()).width();
        height = Foreign_Area(Foreign_Size()).height();
        return;
    case Placement::Kind::Full_Screen:
        break;
    }
    const QRect rect = Chosen_Screen_Rect();
    width = rect.width();
    height = rect.height();
}

Dialog_Handle NewDialog(int32_t, Dialog_Handle, std::string_view caption, int32_t x, int32_t y,
                        int32_t width, int32_t height, uint32_t, uint32_t) {
    if (!QGuiApplication::instance()) return 0;
    static Dialog_Handle next_handle = 0;
    const Dialog_Handle handle = ++next_handle;
    auto* dialog = new Host_Dialog(handle);
    // Window managers and task bars name a window by its title: an empty one is the program's.
    dialog->setWindowTitle(caption.empty() ? QStringLiteral("dotclock")
                                           : QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    if (Chosen().kind == Placement::Kind::Foreign) {
        // A window of ours inside the foreign one, covering it.
        // On the root, no window manager may frame or move it.
        if (Chosen().foreign == 0) dialog->setWindowFlag(Qt::X11BypassWindowManagerHint);
        dialog->setAttribute(Qt::WA_NativeWindow);
        dialog->winId();
        dialog->windowHandle()->setParent(QWindow::fromWinId(static_cast<WId>(Foreign_Window())));
        dialog->setGeometry(QRect(Foreign_Area(Foreign_Size()).topLeft(), QSize(width, height)));
        Dialogs()[handle] = dialog;
        return handle;
    }
    if (QScreen* chosen = Chosen_Screen()) dialog->setScreen(chosen);  // it may be another X screen
    if (Chosen().kind == Placement::Kind::Window && Chosen().transparent) {  // before its native window is made
        if (Composited(Chosen_Screen())) dialog->setAttribute(Qt::WA_TranslucentBackground);
        else std::fputs("dotclock: no compositing manager runs: the window shows its background round the sign\n",
                        stderr);
    }
    if (Chosen().kind == Placement::Kind::Window && Chosen().desk) Onscreen::Make_X_Desk(dialog, Chosen().clickable);
    const QRect screen = Chosen_Screen_Rect();
    if (Chosen().kind == Placement::Kind::Window && Chosen().positioned && x == Default_Position &&
        y == Default_Position) {  // where the command line put its frame, on its screen, as X geometry does
        const QMargins frame = Onscreen::Expected_Frame(dialog);
        x = Chosen().x_from_right ? screen.x() + screen.width() - Chosen().x - frame.right() - width
                                  : screen.x() + Chosen().x + frame.left();
        y = Chosen().y_from_bottom ? screen.y() + screen.height() - Chosen().y - frame.bottom() - height
                                   : screen.y() + Chosen().y + frame.top();
        const QRect asked(x - frame.left(), y - frame.top(), width + frame.left() + frame.right(),
                          height + frame.top() + frame.bottom());
        if (const QRect placed = Onto_A_Screen(asked); placed != asked) {
            std::fprintf(stderr, "dotclock: a window at %c%d%c%d would be off every screen: its frame is at %+d%+d\n",
                         Chosen().x_from_right ? '-' : '+', Chosen().x, Chosen().y_from_bottom ? '-' : '+',
                         Chosen().y, placed.x(), placed.y());
            x = placed.x() + frame.left();
            y = placed.y() + frame.top();
        }
    }
    // Centred, but never above or left of the screen's corner.
    if (x == Default_Position) x = std::max(screen.x() + (screen.width() - width) / 2, screen.x());
    if (y == Default_Position) y = std::max(screen.y() + (screen.height() - height) / 2, screen.y());
    dialog->setGeometry(x, y, width, height);
    if (Chosen().kind == Placement::Kind::Window) dialog->setMaximumSize(Largest_Window());
    Dialogs()[handle] = dialog;
    return handle;
}

bool AddSurface(Dialog_Handle dialog, int32_t control_id, std::string_view, int32_t x, int32_t y,
                int32_t width, int32_t height, uint32_t, uint32_t) {
    Host_Dialog* host = Find(dialog);
    if (!host) return false;
    if (Every_Screen()) {
        host->screens = std::make_unique<Screen_Clocks>(
            [host, control_id](QWidget* window, QScreen* screen) {
                return Make_Surface(host, window, screen, QRect(QPoint(0, 0), screen->geometry().size()), control_id);
            },
            Refit, [dialog] { EndDialog(dialog, 0); });
        const bool allocated = host->screens->Open();
        Surface::Register(dialog, control_id, &host->screens->Surfaces());
        return allocated;
    }
    Onscreen::Surface_Widget* surface =
        Make_Surface(host, host, Chosen_Screen(), QRect(x, y, width, height), control_id);
    host->setFocusProxy(surface);
    host->surface = surface;
    Surface::Register(dialog, control_id, surface);
    return surface->Allocated();
}

void ShowModal(Dialog_Handle dialog, Dialog_Procedure procedure) {
    Host_Dialog* host = Find(dialog);
    if (!host) return;
    host->procedure = procedure;
    host->modal = true;
    host->Send(WM_INITDIALOG);
    if (!host->destroyed && host->screens) {
        host->screens->Show();
    } else if (!host->destroyed) {
        const bool on_layer = host->surface && host->surface->On_Layer();  // shown by the compositor, not as a window
        if (Chosen().kind == Placement::Kind::Full_Screen && !on_layer) host->setWindowState(Qt::WindowFullScreen);
        if (Chosen().kind == Placement::Kind::Foreign) Follow_Foreign(host, dialog);
        else if (Onscreen::Surface_Widget* surface = host->surface)
            Follow_Screen(host, Chosen_Screen(), Chosen().kind == Placement::Kind::Full_Screen,
                          [surface] { Refit(*surface); });
        // Not QDialog::exec: that makes the window modal, which window managers show
        // as a dialog waiting on some other window.
        if (!on_layer) host->show();
        // A window manager starting just now may take the map request and drop it.
        if (!on_layer && Chosen().kind != Placement::Kind::Foreign) Onscreen::Map_Until_Taken(host);
        // The keyboard's focus comes with the window, as it came with a modal one;
        // a screensaver's window takes no keys, nor does a desk clock.
        if (Chosen().kind != Placement::Kind::Foreign && !on_layer && !Chosen().desk) host->activateWindow();
    }
    if (!host->destroyed) {
        QEventLoop loop;
        QObject::connect(host, &QDialog::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    Dialogs().erase(dialog);
    delete host;
}

void EndDialog(Dialog_Handle dialog, int32_t result) {
    Host_Dialog* host = Find(dialog);
    if (!host || host->destroyed) return;
    host->Send(WM_DESTROY);
    host->destroyed = true;
    for (auto& [id, timer] : host->timers) timer->stop();  // a destroyed window gets no more ticks
    host->timers.clear();
    if (host->surface) Surface::Unregister(host->surface);
    if (host->screens) {
        Surface::Unregister(&host->screens->Surfaces());
        host->screens->Close();
    }
    host->hide();
    if (host->modal) {
        host->done(result);  // ShowModal deletes it once its loop has returned
    } else {
        Dialogs().erase(dialog);
        host->deleteLater();
    }
}

int32_t SetTimer(Dialog_Handle window, int32_t id, int32_t period_ms) {
    Host_Dialog* host = Find(window);
    if (!host || host->destroyed || id == 0) return 0;
    KillTimer(window, id);  // a second SetTimer with the same id replaces the first
    auto* timer = new QTimer(host);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(std::max(period_ms, 1));
    QObject::connect(timer, &QTimer::timeout, host,
                     [host, id] { host->Send(WM_TIMER, static_cast<uint32_t>(id)); });
    timer->start();
    host->timers[id] = timer;
    return id;
}

int32_t Wake_At(Dialog_Handle window, int32_t id, int64_t at_ms) {
    Host_Dialog* host = Find(window);
    if (!host || host->destroyed || id == 0) return 0;
    QTimer*& timer = host->timers[id];
    if (!timer) {
        timer = new QTimer(host);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, host, [host, id] { host->Send(WM_TIMER, static_cast<uint32_t>(id)); });
    }
    timer->setSingleShot(true);
    if (at_ms == Never_Ms) {
        timer->stop();
        return id;
    }
    // A millisecond over: the steady clock's reading is cut to whole milliseconds.
    const int64_t wait = std::clamp<int64_t>(at_ms - Read_Wake_Clock() + 1, 0, INT32_MAX);
    timer->start(static_cast<int>(wait));
    return id;
}

bool KillTimer(Dialog_Handle window, int32_t id) {
    Host_Dialog* host = Find(window);
    if (!host) return false;
    const auto found = host->timers.find(id);
    if (found == host->timers.end()) return false;
    found->second->stop();  // it may be the timer whose tick is running: delete it later
    found->second->deleteLater();
    host->timers.erase(found);
    return true;
}

}  // namespace Host
