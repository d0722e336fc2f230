// Qt's own connection to the X server, for what Qt's xcb platform does not offer.
#pragma once

#include <QGuiApplication>
#include <qguiapplication_platform.h>
#include <xcb/xcb.h>

namespace Onscreen {

// Null unless the application runs on Qt's xcb platform.
inline xcb_connection_t* Qt_Connection() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

}  // namespace Onscreen
