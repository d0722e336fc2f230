// Prints the table of options, one name a line (another spelling too): program, --name, and "saver" where
// xscreensaver's settings offer it (by its first name); Qt's own are left out. For the check that
// the help, the manual pages, the completions and the saver's settings agree with it.
#include <cstdio>
#include <string>
#include <string_view>

#include "settings/options.h"

int main() {
    for (const Option& option : Option_Table()) {
        if (option.Sets == Setting::Qt) continue;
        for (const auto& [program, name] : {std::pair{Program::Clock, "dotclock"}, std::pair{Program::Snap, "dotclock-snap"}})
            if (Takes(option, program))
                for (const std::string_view spelling : {option.Name, option.Also})
                    if (spelling.size() > 1)  // a letter's one dash is no name of the lists
                        std::printf("%s --%.*s%s\n", name, static_cast<int>(spelling.size()), spelling.data(),
                                    program == Program::Clock && (option.Flags & Option_Flag::Saver) && spelling == option.Name
                                        ? " saver"
                                        : "");
    }
}
