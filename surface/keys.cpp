// The key table: Qt keys, command-line names and key texts in one place.
#include "surface/keys.h"

#include <Qt>
#include <array>

#include "surface/surface.h"

namespace Surface {

namespace {

constexpr std::array Keys = {
    Key_Entry{0, "space", " "},
    Key_Entry{0, "comma", ","},
    Key_Entry{Qt::Key_Escape, "esc", Key::Escape},
    Key_Entry{Qt::Key_Return, "enter", Key::Enter},
    Key_Entry{Qt::Key_Enter, "", Key::Enter},  // the keypad's
    Key_Entry{Qt::Key_Backspace, "backspace", Key::Backspace},
    Key_Entry{Qt::Key_Tab, "tab", ""},  // stays with the surface, collects nothing
    Key_Entry{Qt::Key_Backtab, "", ""},
    Key_Entry{Qt::Key_Home, "home", Key::Home},
    Key_Entry{Qt::Key_Up, "up", Key::Up},
    Key_Entry{Qt::Key_PageUp, "pgup", Key::Page_Up},
    Key_Entry{Qt::Key_Left, "left", Key::Left},
    Key_Entry{Qt::Key_Right, "right", Key::Right},
    Key_Entry{Qt::Key_End, "end", Key::End},
    Key_Entry{Qt::Key_Down, "down", Key::Down},
    Key_Entry{Qt::Key_PageDown, "pgdn", Key::Page_Down},
    Key_Entry{Qt::Key_Insert, "ins", Key::Insert},
    Key_Entry{Qt::Key_Delete, "del", Key::Delete},
    Key_Entry{Qt::Key_F1, "f1", Key::F1},
    Key_Entry{Qt::Key_F2, "f2", Key::F2},
    Key_Entry{Qt::Key_F3, "f3", Key::F3},
    Key_Entry{Qt::Key_F4, "f4", Key::F4},
    Key_Entry{Qt::Key_F5, "f5", Key::F5},
    Key_Entry{Qt::Key_F6, "f6", Key::F6},
    Key_Entry{Qt::Key_F7, "f7", Key::F7},
    Key_Entry{Qt::Key_F8, "f8", Key::F8},
    Key_Entry{Qt::Key_F9, "f9", Key::F9},
    Key_Entry{Qt::Key_F10, "f10", Key::F10},
    Key_Entry{Qt::Key_F11, "f11", Key::F11},
    Key_Entry{Qt::Key_F12, "f12", Key::F12},
};

}  // namespace

const std::span<const Key_Entry> Key_Table = Keys;

std::optional<std::string> Key_Text_Of_Qt_Key(int qt_key) {
    if (qt_key == 0) return std::nullopt;
    for (const Key_Entry& entry : Keys)
        if (entry.qt_key == qt_key) return std::string(entry.text);
    return std::nullopt;
}

std::optional<std::string> Key_Text_Of_Name(std::string_view name) {
    if (name.empty()) return std::nullopt;
    for (const Key_Entry& entry : Keys)
        if (entry.name == name) return std::string(entry.text);
    return std::nullopt;
}

}  // namespace Surface
