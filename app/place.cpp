// Where the dialog goes: screens by number or name, the window a screensaver draws into.
#include "app/place.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "text/printable.h"
#include "window/foreign_window.h"

namespace Host {

namespace {

// Checks a requested placement against the screens and windows present, then keeps it for the rest
// of the program to query. Place fills the shared state below, and the other queries derive their
// answers from it. The chosen screen is not cached: each call looks it up again by number or name,
// so it can become null after a successful Place, and sizes and depth then fall back to fixed
// values.
Placement Placed;
QSize Foreign_Window_Size;
uint64_t Foreign_Id = 0;  // the window drawn into, the root found

}  // namespace

bool Place(const Placement& placement, std::string& error) {
    // Handled before the lookup below, which would search for a screen really called "all". Only
    // Full_Screen gives the word this meaning.
    if (placement.kind == Placement::Kind::Full_Screen && placement.screen == All_Screens) {
        if (!QGuiApplication::primaryScreen()) {
            error = "no screen to cover";
            return false;
        }
        Placed = placement;
        return true;
    }
    if (placement.kind != Placement::Kind::Foreign && !Find_Screen(placement.screen)) {
        error = "no screen '" + placement.screen + "'";
        return false;
    }
    if (placement.kind != Placement::Kind::Foreign) {
        const std::string sharing = Screens_Named(placement.screen);
        if (!sharing.empty()) {
            error = "screens " + sharing + " are all named '" + placement.screen + "': name one by number";
            return false;
        }
    }
    // A copy, since the call may put the root's id in place of 0; Placed.foreign keeps the number
    // asked for.
    uint64_t foreign = placement.foreign;
    if (placement.kind == Placement::Kind::Foreign &&
        !Onscreen::Foreign_Window_Size(foreign, Foreign_Window_Size, error))
        return false;
    // Stored before the clamp, because Largest_Window finds its screen through Placed. Each side
    // is cut on its own: 2000x900 in a free area of 1920x1040 becomes 1920x900.
    Placed = placement;
    Foreign_Id = foreign;
    if (placement.kind == Placement::Kind::Window) {  // no larger than the screen's free area
        const QSize most = Largest_Window();
        Placed.width = std::min(Placed.width, most.width());
        Placed.height = std::min(Placed.height, most.height());
    }
    return true;
}

QSize Largest_Window() {
    const QScreen* screen = Chosen_Screen();
    const QSize area = screen ? screen->availableGeometry().size() : QSize(640, 480);
    // Neither side falls below 1, even if the free area is reported empty.
    return area.expandedTo(QSize(1, 1));
}

const Placement& Chosen() { return Placed; }

bool Every_Screen() { return Placed.kind == Placement::Kind::Full_Screen && Placed.screen == All_Screens; }

QScreen* Chosen_Screen() { return Every_Screen() ? QGuiApplication::primaryScreen() : Find_Screen(Placed.screen); }

QRect Chosen_Screen_Rect() {
    const QScreen* screen = Chosen_Screen();
    return screen ? screen->geometry() : QRect(0, 0, 640, 480);
}

uint64_t Foreign_Window() { return Foreign_Id; }

QSize Foreign_Size() { return Foreign_Window_Size; }

QRect Foreign_Area(QSize window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen the window is its own limit, so all of it is used. Otherwise a 5000x1000
    // window on a 1920x1080 desktop gives 1920x1000 at (1540, 0).
    const QSize most = screen ? screen->virtualSize().expandedTo(QSize(1, 1)) : window;
    const QSize size = window.boundedTo(most);
    return QRect(QPoint((window.width() - size.width()) / 2, (window.height() - size.height()) / 2), size);
}

bool Fitted() { return Placed.fit || Placed.kind != Placement::Kind::Full_Screen; }

int Chosen_Depth() {
    const QScreen* screen = Chosen_Screen();
    return screen ? screen->depth() : 24;
}

QScreen* Find_Screen(const std::string& name) {
    if (name.empty()) return QGuiApplication::primaryScreen();
    const QList<QScreen*> screens = QGuiApplication::screens();
    bool number = false;
    const int index = QString::fromStdString(name).toInt(&number);
    // Text that parses as a number is only ever an index: "7" with two screens gives null, without
    // trying the names.
    if (number) return index >= 0 && index < screens.size() ? screens[index] : nullptr;
    for (QScreen* screen : screens)
        if (screen->name().toStdString() == name) return screen;
    return nullptr;
}

std::string Screens_Named(const std::string& name) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::string numbers;
    int count = 0;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens[i]->name().toStdString() != name) continue;
        // The count is still 0 at the first match, so no comma leads the list.
        numbers += (count++ ? ", " : "") + std::to_string(i);
    }
    return count > 1 ? numbers : std::string();
}

std::string Screen_List() {
    std::string list;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QRect g = screens[i]->geometry();
        // A negative offset brings its own minus sign, so only the others get a plus:
        // 1920x1080-1920+0.
        list += std::to_string(i) + " " + Printable(screens[i]->name().toStdString()) + " " + std::to_string(g.width()) +
                "x" + std::to_string(g.height()) + (g.x() < 0 ? "" : "+") + std::to_string(g.x()) +
                (g.y() < 0 ? "" : "+") + std::to_string(g.y()) +
                (screens[i] == QGuiApplication::primaryScreen() ? " primary" : "") + "\n";
    }
    return list;
}

}  // namespace Host
