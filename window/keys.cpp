// Qt key events to key texts: the keys of their own go by their names in the key table.
#include "window/keys.h"

#include <QKeyEvent>
#include <array>
#include <string_view>
#include <utility>

#include "raster/windows_1252.h"
#include "surface/keys.h"

namespace Onscreen {

namespace {

constexpr std::array<std::pair<int, std::string_view>, 28> Key_Names = {{
    {Qt::Key_Escape, "esc"},
    {Qt::Key_Return, "enter"},
    {Qt::Key_Enter, "enter"},  // the keypad's
    {Qt::Key_Backspace, "backspace"},
    {Qt::Key_Tab, "tab"},
    {Qt::Key_Backtab, "tab"},
    {Qt::Key_Home, "home"},
    {Qt::Key_Up, "up"},
    {Qt::Key_PageUp, "pgup"},
    {Qt::Key_Left, "left"},
    {Qt::Key_Right, "right"},
    {Qt::Key_End, "end"},
    {Qt::Key_Down, "down"},
    {Qt::Key_PageDown, "pgdn"},
    {Qt::Key_Insert, "ins"},
    {Qt::Key_Delete, "del"},
    {Qt::Key_F1, "f1"},
    {Qt::Key_F2, "f2"},
    {Qt::Key_F3, "f3"},
    {Qt::Key_F4, "f4"},
    {Qt::Key_F5, "f5"},
    {Qt::Key_F6, "f6"},
    {Qt::Key_F7, "f7"},
    {Qt::Key_F8, "f8"},
    {Qt::Key_F9, "f9"},
    {Qt::Key_F10, "f10"},
    {Qt::Key_F11, "f11"},
    {Qt::Key_F12, "f12"},
}};

}  // namespace

std::string Key_Text(const QKeyEvent& event) {
    for (const auto& [key, name] : Key_Names)
        if (event.key() == key) return Surface::Key_Text_Of_Name(name).value_or(std::string());
    // The keypad reports its navigation keys only with Num Lock off or Shift
    // held; with Num Lock on it sends digits, which take the character path here.
    const QString text = event.text();
    if (text.isEmpty()) return {};
    const int byte = Raster::To_Windows_1252(text.front().unicode());
    if (byte < 0) return {};
    return std::string(1, static_cast<char>(byte));
}

}  // namespace Onscreen
