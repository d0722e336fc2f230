// Full-screen clocks and the screens under them: one window a screen, and windows
// that follow their screen.
#include "app/screens.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "text/printable.h"
#include "window/widget.h"
#include "window/x_desk.h"
#include "window/x_mapping.h"

namespace Host {

namespace {

// Calls changed, once Qt has settled, when the screen's size or scale changes.
void On_Screen_Change(QScreen* screen, QObject* context, const std::function<void()>& changed) {
    const auto later = [context, changed] { QTimer::singleShot(0, context, changed); };
    QObject::connect(screen, &QScreen::geometryChanged, context, later);
    QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, context, later);
    QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, context, later);
}

// The parts of area outside cut: the bands left of, right of, above and below it.
QList<QRect> Outside(const QRect& area, const QRect& cut) {
    const QRect inside = area & cut;
    QList<QRect> bands;
    if (inside.isEmpty()) return {area};
    bands.append(QRect(QPoint(area.left(), area.top()), QPoint(inside.left() - 1, area.bottom())));
    bands.append(QRect(QPoint(inside.right() + 1, area.top()), QPoint(area.right(), area.bottom())));
    bands.append(QRect(QPoint(area.left(), area.top()), QPoint(area.right(), inside.top() - 1)));
    bands.append(QRect(QPoint(area.left(), inside.bottom() + 1), QPoint(area.right(), area.bottom())));
    bands.removeIf([](const QRect& band) { return band.isEmpty(); });
    return bands;
}

// Where the window of screen starts: a window manager puts a full-screen window on
// the monitor that holds it, or most of it, so it starts on a part that is its
// screen's alone; without one, Qt only marks it full screen, so it covers its screen.
QRect First_Geometry(const QScreen* screen) {
    if (!Onscreen::X_Window_Manager(screen)) return screen->geometry();
    QList<QRect> others;
    for (const QScreen* other : QGuiApplication::screens())
        if (other != screen) others.append(other->geometry());
    return Own_Part(screen->geometry(), others);
}

std::string Name_Of(const QScreen* screen) { return Printable(screen->name().toStdString()); }

// The window full screen over screen. Qt takes a new geometry for the end of full
// screen, and a window manager would then keep panels above it: full screen again.
void Cover(QWidget* window, const QScreen* screen) {
    window->setGeometry(screen->geometry());
    window->setWindowState(window->windowState() | Qt::WindowFullScreen);
}

// A borderless top-level window with one surface over all of it.
class Screen_Window : public QWidget {
public:
    explicit Screen_Window(std::function<void()> closed)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), closed_(std::move(closed)) {
        setWindowTitle(QStringLiteral("dotclock"));
    }

    Onscreen::Surface_Widget* surface = nullptr;
    std::function<void()> moved;  // the window was moved or resized, by us or a window manager

protected:
    void resizeEvent(QResizeEvent*) override {
        if (surface) surface->setGeometry(rect());
        if (moved) moved();
    }
    void moveEvent(QMoveEvent*) override {
        if (moved) moved();
    }
    // The window manager's close (Alt+F4) ends the clock on every screen.
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        closed_();
    }

private:
    std::function<void()> closed_;
};

// Follows one window's screen (see Follow_Screen); a child of the window.
class Screen_Follower : public QObject {
public:
    Screen_Follower(QWidget* window, QScreen* screen, bool fill, std::function<void()> refit)
        : QObject(window), window_(window), fill_(fill), refit_(std::move(refit)) {
        Watch(screen);
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen* gone) { Gone(gone); });
    }

private:
    void Watch(QScreen* screen) {
        if (screen_) disconnect(screen_, nullptr, this, nullptr);
        screen_ = screen;
        On_Screen_Change(screen, this, [this] {
            if (!screen_) return;
            if (fill_) Cover(window_, screen_);
            refit_();
        });
    }

    // Qt lets its screen's windows be moved before it moves them itself (to the
    // primary screen, but where they were): here the clock goes onto it whole.
    void Gone(QScreen* gone) {
        QScreen* primary = QGuiApplication::primaryScreen();
        // A window may have been moved onto another screen since.
        const QScreen* under = fill_ ? screen_.data() : window_->screen();
        if (gone != under || !primary || primary == gone) return;
        std::fprintf(stderr, "dotclock: screen %s is gone: the clock moves to the primary screen %s\n",
                     Name_Of(gone).c_str(), Name_Of(primary).c_str());
        window_->setScreen(primary);
        if (fill_) {
            Cover(window_, primary);
        } else {
            const QRect area = primary->availableGeometry();
            const QSize size = window_->size().boundedTo(area.size());
            window_->setGeometry(QRect(area.topLeft() + QPoint((area.width() - size.width()) / 2,
                                                               (area.height() - size.height()) / 2),
                                       size));
        }
        Watch(primary);
        refit_();
    }

    QWidget* window_;
    QPointer<QScreen> screen_;
    bool fill_;
    std::function<void()> refit_;
};

}  // namespace

struct Screen_Clocks::Clock {
    std::unique_ptr<Screen_Window> window;
    int put_back = 0;  // since the screens last changed
};

namespace {

// A window manager's moves come in a burst; a window put back that often since the
// screens last changed is left where the manager wants it.
constexpr int Settle_Ms = 300;
constexpr int Most_Put_Backs = 2;

}  // namespace

Screen_Clocks::Screen_Clocks(Make_Surface make, Refit refit, std::function<void()> closed)
    : make_(std::move(make)), refit_(std::move(refit)), closed_(std::move(closed)) {}

Screen_Clocks::~Screen_Clocks() {
    Close();
    for (auto& [screen, clock] : clocks_) surfaces_.Remove(clock->window->surface);
}

bool Screen_Clocks::Open() {
    bool allocated = true;
    for (QScreen* screen : QGuiApplication::screens()) allocated = Add(screen) && allocated;
    watch_ = std::make_unique<QObject>();
    // A window manager keeps each full-screen window on the monitor that holds most
    // of it, and may move one when monitors come, go or change: each window may then
    // be put back anew.
    const auto changed = [this] {
        for (auto& [screen, clock] : clocks_) clock->put_back = 0;
    };
    const auto watch = [this, changed](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, watch_.get(), changed);
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, watch_.get(), [this, changed, watch](QScreen* screen) {
        if (!Add(screen))
            std::fprintf(stderr, "dotclock: no memory for a clock on screen %s\n", Name_Of(screen).c_str());
        watch(screen);
        changed();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, watch_.get(), [this, changed](QScreen* screen) {
        Remove(screen);
        changed();
    });
    return allocated;
}

bool Screen_Clocks::Add(QScreen* screen) {
    if (clocks_.count(screen)) return true;
    auto clock = std::make_unique<Clock>();
    clock->window = std::make_unique<Screen_Window>(closed_);
    Screen_Window* window = clock->window.get();
    window->setScreen(screen);  // before the surface, which takes its scale
    window->setGeometry(screen->geometry());
    Onscreen::Surface_Widget* surface = make_(window, screen);
    if (!surface || !surface->Allocated()) return false;
    window->surface = surface;
    On_Screen_Change(screen, window, [this, screen = QPointer<QScreen>(screen), window] {
        if (!screen) return;  // gone since it changed: its window goes too
        Cover(window, screen);
        refit_(*window->surface);
    });
    surfaces_.Add(surface);
    auto* settled = new QTimer(window);  // a while after the window last moved
    settled->setSingleShot(true);
    settled->setInterval(Settle_Ms);
    QObject::connect(settled, &QTimer::timeout, window, [this, screen = QPointer<QScreen>(screen)] {
        const auto found = clocks_.find(screen);
        if (screen && found != clocks_.end()) Keep_On_Screen(screen, *found->second);
    });
    window->moved = [settled] { settled->start(); };
    clocks_.emplace(screen, std::move(clock));
    // Once Qt has settled: it adds a monitor's screen before it removes the one
    // that monitor replaces.
    if (shown_)
        QTimer::singleShot(0, window, [this, screen = QPointer<QScreen>(screen)] {
            const auto found = clocks_.find(screen);
            if (screen && shown_ && found != clocks_.end()) Show_One(screen, *found->second);
        });
    return true;
}

// Before Qt moves the window of a screen gone elsewhere, it is gone: no frame is
// drawn for that screen from here on.
void Screen_Clocks::Remove(QScreen* screen) {
    const auto found = clocks_.find(screen);
    if (found == clocks_.end()) return;
    Screen_Window* window = found->second->window.release();
    clocks_.erase(found);
    surfaces_.Remove(window->surface);
    // Else no key would reach the clock, and a click ends it. Before the window
    // goes, whose going moves the focus and makes a later move outdated to X.
    if (window->isActiveWindow()) Take_Keys();
    window->hide();
    window->deleteLater();
}

void Screen_Clocks::Take_Keys() {
    if (clocks_.empty()) return;
    const auto primary = clocks_.find(QGuiApplication::primaryScreen());
    Screen_Window* window = (primary != clocks_.end() ? primary : clocks_.begin())->second->window.get();
    if (!window->surface->On_Layer()) window->activateWindow();  // a layer takes the keyboard by itself
}

void Screen_Clocks::Show_One(const QScreen* screen, Clock& clock) {
    if (clock.window->surface->On_Layer()) return;  // the compositor shows its layer surface
    clock.window->setGeometry(First_Geometry(screen));
    clock.window->setWindowState(Qt::WindowFullScreen);
    clock.window->show();
    Onscreen::Map_Until_Taken(clock.window.get());  // a window manager starting just now may drop its request
}

void Screen_Clocks::Keep_On_Screen(const QScreen* screen, Clock& clock) {
    Screen_Window* window = clock.window.get();
    if (!shown_ || !window->isVisible() || window->geometry() == screen->geometry() ||
        clock.put_back >= Most_Put_Backs || !Onscreen::X_Window_Manager(screen))
        return;
    const QRect own = First_Geometry(screen);
    const QList<QScreen*> screens = QGuiApplication::screens();
    const bool overlapped = std::any_of(screens.begin(), screens.end(), [screen](const QScreen* other) {
        return other != screen && other->geometry().intersects(screen->geometry());
    });
    if (own == screen->geometry() && overlapped) return;  // no part of its own to go on
    ++clock.put_back;
    // Out of full screen, onto the part of its screen alone, and full screen there.
    window->setWindowState(Qt::WindowNoState);
    window->setGeometry(own);
    window->setWindowState(Qt::WindowFullScreen);
}

void Screen_Clocks::Show() {
    shown_ = true;
    for (auto& [screen, clock] : clocks_) Show_One(screen, *clock);
    Take_Keys();
}

void Screen_Clocks::Close() {
    watch_.reset();
    shown_ = false;
    for (auto& [screen, clock] : clocks_) clock->window->hide();
}

QRect Own_Part(const QRect& screen, const QList<QRect>& others) {
    // Each other cuts every part still held into the bands outside it; a few
    // monitors make a few dozen parts at most, and no more are kept.
    constexpr qsizetype Most_Parts = 64;
    QList<QRect> parts{screen};
    for (const QRect& other : others) {
        QList<QRect> cut;
        for (const QRect& part : parts) cut.append(Outside(part, other));
        std::stable_sort(cut.begin(), cut.end(), [](const QRect& a, const QRect& b) {
            return int64_t{a.width()} * a.height() > int64_t{b.width()} * b.height();
        });
        if (cut.size() > Most_Parts) cut.resize(Most_Parts);
        parts = cut;
    }
    if (parts.isEmpty()) return screen;
    return *std::max_element(parts.begin(), parts.end(), [](const QRect& a, const QRect& b) {
        return int64_t{a.width()} * a.height() < int64_t{b.width()} * b.height();
    });
}

void Follow_Screen(QWidget* window, QScreen* screen, bool fill, std::function<void()> refit) {
    if (window && screen) new Screen_Follower(window, screen, fill, std::move(refit));
}

}  // namespace Host
