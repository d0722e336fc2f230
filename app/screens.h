// Full-screen clocks and the screens under them: a window on every screen
// (--screen all), and a window that follows its screen as it changes or goes.
#pragma once

#include <QList>
#include <QRect>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "surface/fan_out.h"

class QScreen;

namespace Onscreen {
class Surface_Widget;
}

namespace Host {

// One full-screen window on each screen, each with a surface of its own, drawn
// together through one Fan_Out: a screen added gets its window, one removed
// takes its window with it, one whose size or scale changes has its window
// fitted anew.
class Screen_Clocks {
public:
    // make: lays a surface over window, which goes on screen with that screen's
    // size. refit: fits a surface's picture anew (its screen's scale changed).
    // closed: the window manager closed one of the windows.
    using Make_Surface = std::function<Onscreen::Surface_Widget*(QWidget* window, QScreen* screen)>;
    using Refit = std::function<void(Onscreen::Surface_Widget& surface)>;
    Screen_Clocks(Make_Surface make, Refit refit, std::function<void()> closed);
    ~Screen_Clocks();
    Screen_Clocks(const Screen_Clocks&) = delete;
    Screen_Clocks& operator=(const Screen_Clocks&) = delete;

    // A window for every screen there is, and from now on for every screen that
    // comes. False when a surface had no memory for its images.
    bool Open();
    // Shows every window full screen, the primary's with the keyboard's focus;
    // the windows of screens that come later are shown as they come.
    void Show();
    // Hides every window and follows the screens no more.
    void Close();

    Surface::Fan_Out& Surfaces() { return surfaces_; }

private:
    struct Clock;
    bool Add(QScreen* screen);
    void Remove(QScreen* screen);
    void Show_One(const QScreen* screen, Clock& clock);
    // Puts the window a window manager moved off its screen back on it, where it can.
    void Keep_On_Screen(const QScreen* screen, Clock& clock);
    // The keyboard's focus to the primary screen's window, or another.
    void Take_Keys();

    Make_Surface make_;
    Refit refit_;
    std::function<void()> closed_;
    Surface::Fan_Out surfaces_;
    std::map<QScreen*, std::unique_ptr<Clock>> clocks_;
    std::unique_ptr<QObject> watch_;  // the connections to the application's screen signals
    bool shown_ = false;
};

// The largest part of screen that none of others covers (the first of equals),
// screen itself where none overlaps it, or where others cover all of it.
QRect Own_Part(const QRect& screen, const QList<QRect>& others);

// Keeps a window on its screen from now on. fill: the window covers the screen,
// and follows its size; else it keeps its size. When the screen goes the window
// moves onto the primary screen (covering it, or centred in its free area) and
// says so in one line on stderr. refit: called when the screen's size or scale
// changed, once the window has its new place.
void Follow_Screen(QWidget* window, QScreen* screen, bool fill, std::function<void()> refit);

}  // namespace Host
