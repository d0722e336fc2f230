// dotclock-snap's command line, read from the table of options.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "settings/requests.h"

// Parses argv[1..] as the table says, and refuses two names of one output file; on
// a bad command line returns nothing and sets error to one line.
std::optional<Snap_Request> Parse_Snap_Options(const std::vector<std::string>& args, std::string& error);
