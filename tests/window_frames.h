// A surface at an offset in its window, and moving frames for it: what the
// window system holds of the window must be each frame, whole.
#pragma once

#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "raster/canvas.h"
#include "surface/registry.h"
#include "window/widget.h"

// The surface lies below another widget and within margins, so its pixels sit
// at an offset in the window; it is registered as (dialog, Surface_Control_Id).
struct Offset_Window {
    QWidget top;
    Onscreen::Surface_Widget* surface = nullptr;
    Dialog_Handle dialog;

    Offset_Window(int width, int height, Dialog_Handle dialog_handle) : dialog(dialog_handle) {
        auto* layout = new QVBoxLayout(&top);
        layout->setContentsMargins(3, 5, 0, 0);
        layout->setSpacing(0);
        auto* above = new QWidget(&top);
        above->setFixedHeight(7);
        layout->addWidget(above);
        surface = new Onscreen::Surface_Widget(&top, width, height, 96);
        surface->setFixedSize(width, height);
        layout->addWidget(surface);
        top.move(0, 0);
        top.show();
        Surface::Register(dialog, Surface_Control_Id, surface);
    }
    ~Offset_Window() { Surface::Unregister(surface); }
    Offset_Window(const Offset_Window&) = delete;
    Offset_Window& operator=(const Offset_Window&) = delete;

    // What the window system shows of the surface, once the last frame has reached it.
    QImage On_Screen() {
        [[maybe_unused]] const bool arrived = QTest::qWaitFor([this] { return !surface->Frame_In_Flight(); }, 5000);
        const QPoint at = surface->mapTo(&top, QPoint(0, 0));
        const QImage window = top.screen()->grabWindow(top.winId()).toImage();
        return window.convertToFormat(QImage::Format_RGB32).copy(QRect(at, surface->size()));
    }

    // Frame k: a moving triangle, a bar now and then, and still text that the
    // triangle crosses now and then.
    void Draw_Frame(int k) {
        Surface::Attach(dialog, Surface_Control_Id, true);
        Surface::Clear(0);
        const int width = surface->width(), height = surface->height();
        const float x = static_cast<float>(k * 3 % (width - 30)), y = static_cast<float>(k * 5 % (height - 20));
        const Surface::Point triangle[] = {{x, y}, {x + 25, y + 4}, {x + 6, y + 18}};
        Surface::Polygon(triangle, 0x00FF00, 0x0000FF);
        if (k % 4 == 0) {
            const auto right = static_cast<float>(width - 1);
            const Surface::Point bar[] = {{0, 60}, {right, 60}, {right, 64}, {0, 64}};
            Surface::Polygon(bar, 0xFFFFFF, 0xFFFFFF);
        }
        Surface::SetFont("courier new", 9);
        Surface::SetColor(0xFFFFFF, Surface::Transparent);
        Surface::SetPos(0, 66);
        for (const char* line : {" home", " Q,q: Quick"}) Surface::Print(line);
        Surface::Redraw();
    }
};
