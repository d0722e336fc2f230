// The one table of the keys without a character of their own: the Qt key the
// window gets, the name dotclock-snap's --keys takes, and the key text.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Surface {

struct Key_Entry {
    int qt_key;             // 0: no key of the window's own (typed as a character)
    std::string_view name;  // "": no name on the command line
    std::string_view text;  // "": the key is not collected
};

extern const std::span<const Key_Entry> Key_Table;

// The key text of a Qt key in the table, or nothing for keys typed as characters.
std::optional<std::string> Key_Text_Of_Qt_Key(int qt_key);

// The key text of a --keys name in the table, or nothing.
std::optional<std::string> Key_Text_Of_Name(std::string_view name);

}  // namespace Surface
