// Text for one-line messages, safe to send to a terminal.
#pragma once

#include <string>
#include <string_view>

namespace Surface {

// The text with control bytes (C0, DEL, C1 as UTF-8) and bytes that are not
// UTF-8 written as \xHH, so echoed input cannot drive the terminal.
std::string Printable(std::string_view text);

}  // namespace Surface
