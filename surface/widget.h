// The window's drawing surface: shows the presented image and keeps the newest key.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "surface/canvas.h"

class QKeyEvent;

namespace Surface {

// The key text a key press gives: one Windows-1252 character for a character
// key, "\0" plus the PC scan code for a navigation or function key, or "" for a
// key that is not collected (Tab, modifiers alone, characters outside the code page).
std::string Key_Text(const QKeyEvent& event);

class Surface_Widget : public QWidget, public Canvas {
public:
    Surface_Widget(QWidget* parent, int width, int height, double dots_per_inch_y,
                   double device_pixel_ratio = 1.0);

    // Called on a left button press anywhere on the surface.
    std::function<void()> On_Click;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void Present(const Dirty_Bands& changed) override;
    QRect Logical_Rect(const QRect& device) const;
    QRect Device_Rect(const QRect& logical) const;

    const Dirty_Bands* presenting_ = nullptr;  // the bands of the frame being presented
    QRect presenting_rect_;                    // and the rectangle around them, logical
    void Take_Focus() override;
};

}  // namespace Surface
