// Whether the X server reports a window wholly covered by others.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QWindow>
#include <functional>

namespace Onscreen {

// Qt's xcb platform tells a window nothing of being covered, so the window's own
// VisibilityNotify events are watched. Only for the xcb platform.
class X_Visibility : public QAbstractNativeEventFilter {
public:
    // changed(covered) is called when the watched window becomes wholly covered or not.
    explicit X_Visibility(std::function<void(bool covered)> changed);
    ~X_Visibility() override;
    X_Visibility(const X_Visibility&) = delete;
    X_Visibility& operator=(const X_Visibility&) = delete;

    // Watches the X window from now on, adding to the events Qt asked for it.
    void Watch(WId window);
    bool Covered() const { return covered_; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    std::function<void(bool)> changed_;
    WId window_ = 0;
    bool covered_ = false;
};

}  // namespace Onscreen
