// Qt key events to key texts.
#pragma once

#include <string>

class QKeyEvent;

namespace Onscreen {

// The key text a key press gives: one Windows-1252 character for a character
// key, "\0" plus the PC scan code for a navigation or function key, or "" for a
// key that is not collected (Tab, modifiers alone, characters outside the code page).
std::string Key_Text(const QKeyEvent& event);

}  // namespace Onscreen
