// A window's X visibility events, read beside Qt's own handling of its events.
#include "window/x_visibility.h"

#include <QCoreApplication>
#include <cstdlib>

#include "window/x_connection.h"

namespace Onscreen {

X_Visibility::X_Visibility(std::function<void(bool covered)> changed) : changed_(std::move(changed)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X_Visibility::~X_Visibility() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X_Visibility::Watch(WId window) {
    xcb_connection_t* connection = Qt_Connection();
    if (!connection || window == 0) return;
    if (window != window_) covered_ = false;  // a new window: the server reports its state when mapped
    window_ = window;
    const auto id = static_cast<xcb_window_t>(window);
    // The event mask is replaced whole, so Qt's is read first and kept.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
    if (!attributes) return;
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    const bool had = mask == attributes->your_event_mask;
    std::free(attributes);
    if (had) return;
    xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

bool X_Visibility::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (window_ == 0 || type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY) return false;
    const auto* visibility = static_cast<const xcb_visibility_notify_event_t*>(message);
    if (visibility->window != window_) return false;
    const bool covered = visibility->state == XCB_VISIBILITY_FULLY_OBSCURED;
    if (covered != covered_) {
        covered_ = covered;
        if (changed_) changed_(covered);
    }
    return false;  // Qt may see it too
}

}  // namespace Onscreen
