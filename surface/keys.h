// The one table of the keys without a character of their own: the name they go
// by (dotclock-snap's --keys, the window's key map) and the key text they give.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Surface {

// The key text of a key name ("home", "f1", "space", ...): "" for a key that
// is not collected (tab); nothing for a name not in the table.
std::optional<std::string> Key_Text_Of_Name(std::string_view name);

}  // namespace Surface
