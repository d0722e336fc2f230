// A top-level X window asked again to be mapped until X maps it or a window
// manager takes it.
#include "window/x_mapping.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "window/x_connection.h"

namespace Onscreen {

namespace {

constexpr int Look_Ms = 100;  // how often the window's state is read
constexpr int First_Gap_Ms = 250;  // before the first ask again: a manager maps a window within milliseconds
constexpr int Longest_Gap_Ms = 2000;
constexpr int Longest_Asking_Ms = 60000;
const QString Asker_Name = QStringLiteral("dotclock map asker");

// Where the window stands with the X server: still waiting for a map; mapped, or
// taken by a window manager, or out of any manager's hands; or gone.
enum class Map_State { Waiting, Settled, Gone };

Map_State State_Of(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t wm_state) {
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    if (!attributes) return Map_State::Gone;
    const bool settled = attributes->map_state != XCB_MAP_STATE_UNMAPPED || attributes->override_redirect;
    std::free(attributes);
    if (settled || wm_state == XCB_ATOM_NONE) return Map_State::Settled;
    xcb_get_property_reply_t* state = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, wm_state, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
    const bool taken = state && state->type != XCB_ATOM_NONE;
    std::free(state);
    return taken ? Map_State::Settled : Map_State::Waiting;
}

// Reads the window's state every Look_Ms, a child of the window.
class Map_Asker : public QObject {
public:
    Map_Asker(QWidget* window, xcb_connection_t* connection)
        : QObject(window), window_(window), connection_(connection) {
        const char name[] = "WM_STATE";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        wm_state_ = atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(atom);
        setObjectName(Asker_Name);
        asking_.start();
        since_ask_.start();  // the show asked first
        connect(&look_, &QTimer::timeout, this, [this] { Look(); });
        look_.start(Look_Ms);
    }

private:
    void Look() {
        if (!window_->isVisible() || asking_.elapsed() > Longest_Asking_Ms ||
            State_Of(connection_, Window(), wm_state_) != Map_State::Waiting) {
            look_.stop();
            deleteLater();
            return;
        }
        if (since_ask_.elapsed() < gap_ms_) return;
        xcb_map_window(connection_, Window());
        xcb_flush(connection_);
        since_ask_.restart();
        gap_ms_ = std::min(gap_ms_ * 2, Longest_Gap_Ms);
    }

    xcb_window_t Window() const { return static_cast<xcb_window_t>(window_->winId()); }

    QWidget* window_;
    xcb_connection_t* connection_;
    xcb_atom_t wm_state_ = XCB_ATOM_NONE;
    QTimer look_;
    QElapsedTimer asking_;
    QElapsedTimer since_ask_;
    int gap_ms_ = First_Gap_Ms;
};

}  // namespace

void Map_Until_Taken(QWidget* window) {
    xcb_connection_t* connection = Qt_Connection();
    // By name: a class without Qt's meta-object would match every child.
    if (!connection || !window || !window->isWindow() ||
        window->findChild<QObject*>(Asker_Name, Qt::FindDirectChildrenOnly))
        return;
    new Map_Asker(window, connection);
}

}  // namespace Onscreen
