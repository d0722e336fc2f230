// The key table: key names and key texts in one place.
#include "surface/keys.h"

#include <array>

#include "surface/surface.h"

namespace Surface {

namespace {

// Maps key names to key texts through one constant table, searched from the top. The views point
// at string literals, which last as long as the program, so an entry owns nothing.
struct Key_Entry {
    std::string_view name;
    std::string_view text;  // "": the key is not collected
};

// The array takes its size from the entries, so a new key needs only its own line. Names must
// differ, since the first match wins.
constexpr std::array Keys = {
    Key_Entry{"space", " "},
    Key_Entry{"comma", ","},
    Key_Entry{"esc", Key::Escape},
    Key_Entry{"enter", Key::Enter},
    Key_Entry{"backspace", Key::Backspace},
    Key_Entry{"tab", ""},  // stays with the surface, collects nothing
    Key_Entry{"home", Key::Home},
    Key_Entry{"up", Key::Up},
    Key_Entry{"pgup", Key::Page_Up},
    Key_Entry{"left", Key::Left},
    Key_Entry{"right", Key::Right},
    Key_Entry{"end", Key::End},
    Key_Entry{"down", Key::Down},
    Key_Entry{"pgdn", Key::Page_Down},
    Key_Entry{"ins", Key::Insert},
    Key_Entry{"del", Key::Delete},
    Key_Entry{"f1", Key::F1},
    Key_Entry{"f2", Key::F2},
    Key_Entry{"f3", Key::F3},
    Key_Entry{"f4", Key::F4},
    Key_Entry{"f5", Key::F5},
    Key_Entry{"f6", Key::F6},
    Key_Entry{"f7", Key::F7},
    Key_Entry{"f8", Key::F8},
    Key_Entry{"f9", Key::F9},
    Key_Entry{"f10", Key::F10},
    Key_Entry{"f11", Key::F11},
    Key_Entry{"f12", Key::F12},
};

}  // namespace

// The match is exact, so "Home" finds nothing. The copy takes the view's length, so "home" gives
// both characters, the leading NUL and 'G'; going through a C string would end at the NUL.
std::optional<std::string> Key_Text_Of_Name(std::string_view name) {
    for (const Key_Entry& entry : Keys)
        if (entry.name == name) return std::string(entry.text);
    return std::nullopt;
}

}  // namespace Surface
