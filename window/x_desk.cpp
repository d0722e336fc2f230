// X11: the properties and input shape of a desk clock's window; the compositor's selection.
#include "window/x_desk.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <qpa/qplatformnativeinterface.h>
#include <xcb/shape.h>

#include "window/x_connection.h"

namespace Onscreen {

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const std::string& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The number of the X screen whose root window is root.
int Screen_Number(xcb_connection_t* connection, xcb_window_t root) {
    int number = 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it), ++number)
        if (it.data->root == root) return number;
    return 0;
}

// The screen DISPLAY names (":0.1": 1), where windows go unless told otherwise.
int Default_Screen() {
    const char* display = std::getenv("DISPLAY");
    const char* colon = display ? std::strrchr(display, ':') : nullptr;
    const char* dot = colon ? std::strchr(colon, '.') : nullptr;
    return dot ? std::atoi(dot + 1) : 0;
}

xcb_window_t Root_Of(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_geometry_reply_t* reply =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    const xcb_window_t root = reply ? reply->root : xcb_window_t{XCB_WINDOW_NONE};
    std::free(reply);
    return root;
}

void Pass_Pointer_Through(xcb_connection_t* connection, xcb_window_t window) {
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0, 0,
                         nullptr);
    xcb_flush(connection);
}

// A window manager's frame round the desk clock takes the pointer in its place
// (openbox passes on no input shape): it gets the clock's empty one whenever the
// clock's window is put in a frame or mapped again.
class Frame_Shaper : public QAbstractNativeEventFilter {
public:
    Frame_Shaper(xcb_connection_t* connection, xcb_window_t window) : connection_(connection), window_(window) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7F) {
        case XCB_REPARENT_NOTIFY: {
            const auto* reparent = static_cast<const xcb_reparent_notify_event_t*>(message);
            if (reparent->window == window_) Shape_Frame(reparent->parent);
            break;
        }
        case XCB_MAP_NOTIFY:
            if (static_cast<const xcb_map_notify_event_t*>(message)->window == window_) Shape_Frame(Parent());
            break;
        default: break;
        }
        return false;
    }

private:
    xcb_window_t Parent() const {
        xcb_query_tree_reply_t* reply = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window_), nullptr);
        const xcb_window_t parent = reply && reply->parent != reply->root ? reply->parent : xcb_window_t{XCB_WINDOW_NONE};
        std::free(reply);
        return parent;
    }
    void Shape_Frame(xcb_window_t frame) {
        if (frame != XCB_WINDOW_NONE && frame != Root_Of(connection_, window_)) Pass_Pointer_Through(connection_, frame);
    }

    xcb_connection_t* connection_;
    xcb_window_t window_;
};

// Whether the selection prefix<screen> of the X screen that screen lies on (null:
// DISPLAY's) has an owner.
bool Screen_Selection_Owned(const QScreen* screen, const std::string& prefix) {
    xcb_connection_t* connection = Qt_Connection();
    if (!connection) return false;
    int number = Default_Screen();
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    // Qt's lookup only reads the screen, though it asks for one it could change.
    auto* looked_at = const_cast<QScreen*>(screen);
    if (void* root = looked_at && native ? native->nativeResourceForScreen("rootwindow", looked_at) : nullptr)
        number = Screen_Number(connection, static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(root)));
    const xcb_atom_t selection = Atom(connection, prefix + std::to_string(number));
    if (selection == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

}  // namespace

bool X_Compositing(const QScreen* screen) { return Screen_Selection_Owned(screen, "_NET_WM_CM_S"); }

bool X_Window_Manager(const QScreen* screen) { return Screen_Selection_Owned(screen, "WM_S"); }

void Make_X_Desk(QWidget* window, bool clickable) {
    xcb_connection_t* connection = Qt_Connection();
    if (!connection) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const auto atoms = [&](const char* property, std::initializer_list<const char*> names) {
        std::vector<xcb_atom_t> values;
        for (const char* name : names) values.push_back(Atom(connection, name));
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, Atom(connection, property), XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(values.size()), values.data());
    };
    // The desktop's own type is what window managers keep through "show desktop"
    // and below every window; the states say the same to those that read only them.
    atoms("_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DESKTOP"});
    atoms("_NET_WM_STATE",
          {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
    const uint32_t every_desktop = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, Atom(connection, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL,
                        32, 1, &every_desktop);
    if (!clickable) {  // no rectangle takes input: clicks go to what lies below
        Pass_Pointer_Through(connection, id);
        static Frame_Shaper shaper(connection, id);  // one desk clock a run
        QCoreApplication::instance()->installNativeEventFilter(&shaper);
    }
    xcb_flush(connection);
}

}  // namespace Onscreen
