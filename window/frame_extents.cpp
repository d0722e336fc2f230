// A window manager's frame around a window to be, through _NET_REQUEST_FRAME_EXTENTS.
#include "window/frame_extents.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "window/x_connection.h"

namespace Onscreen {

namespace {

// A window manager answers within milliseconds; one that never does costs this once.
constexpr auto Longest_Answer_Wait = std::chrono::milliseconds(400);
constexpr auto Answer_Poll = std::chrono::milliseconds(5);

// Waits for the server's answer, one round trip a call. The 0 lets the server make an atom it does
// not know yet, so XCB_ATOM_NONE means the request itself failed; getting an atom says nothing of
// whether a window manager supports it.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The 32-bit items of property on window (at most count), or none.
std::vector<uint32_t> Cardinals(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                xcb_atom_t type, uint32_t count) {
    std::vector<uint32_t> items;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, count), nullptr);
    // A property that is not set comes back with format 0, and one of another type with no value
    // bytes: both give an empty list. The value's length counts bytes, hence the division by 4: 16
    // bytes are four items.
    if (reply && reply->format == 32) {
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        items.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return items;
}

// Whether a window manager runs that estimates frames for windows not yet shown.
bool Manager_Estimates_Frames(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t request) {
    if (Cardinals(connection, root, Atom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 1).empty())
        return false;
    for (const uint32_t atom : Cardinals(connection, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096))
        if (atom == request) return true;
    return false;
}

}  // namespace

QMargins Expected_Frame(QWidget* window) {
    xcb_connection_t* connection = Qt_Connection();
    if (!connection || !window) return {};
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
    // The window's own root is asked for, as a display can have several X screens; the first
    // screen's root stands in when the query fails.
    const xcb_window_t root = tree ? tree->root : screen->root;
    std::free(tree);
    const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE || !Manager_Estimates_Frames(connection, root, request))
        return {};

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    // Sent to the root window with the substructure masks, because that is where a window manager
    // listens; message.window says which window is meant.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    // Asked for by reading, not by events: Qt's connection delivers its events to Qt.
    const auto deadline = std::chrono::steady_clock::now() + Longest_Answer_Wait;
    std::vector<uint32_t> frame;
    // Reads before it looks at the clock, so an answer already there costs no sleep. Fewer than
    // four items count as no answer yet.
    while ((frame = Cardinals(connection, id, extents, XCB_ATOM_CARDINAL, 4)).size() < 4 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(Answer_Poll);
    if (frame.size() < 4) return {};
    const double ratio = window->devicePixelRatioF();  // X counts device pixels
    const auto logical = [ratio](uint32_t pixels) { return static_cast<int>(std::lround(pixels / ratio)); };
    // The property lists left, right, top, bottom, but QMargins takes left, top, right, bottom, so
    // items 1 and 2 change places. At ratio 2, {4, 4, 50, 6} gives margins of 2, 25, 2 and 3.
    return QMargins(logical(frame[0]), logical(frame[2]), logical(frame[1]), logical(frame[3]));
}

}  // namespace Onscreen
