// Prints the table of options, one a line: program, --name, and "saver" where
// xscreensaver's settings offer it; Qt's own are left out. For the check that
// the help, the manual pages, the completions and the saver's settings agree with it.
#include <cstdio>
#include <string>

#include "settings/options.h"

int main() {
    for (const Option& option : Option_Table()) {
        if (option.Sets == Setting::Qt) continue;
        for (const auto& [program, name] : {std::pair{Program::Clock, "dotclock"}, std::pair{Program::Snap, "dotclock-snap"}})
            if (Takes(option, program))
                std::printf("%s --%.*s%s\n", name, static_cast<int>(option.Name.size()), option.Name.data(),
                            program == Program::Clock && (option.Flags & Option_Flag::Saver) ? " saver" : "");
    }
}
