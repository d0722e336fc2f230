// SIGTERM, SIGINT and SIGHUP as a message, then the end by that signal, as a
// screensaver daemon, a terminal and a session expect.
#pragma once

namespace Host {

// From now on SIGTERM, SIGINT and SIGHUP (each unless ignored when the program
// started, as nohup leaves them) call action from the modal loop, as a message would.
void On_Stop_Signal(void (*action)());

// When one of those signals came: ends the process by it, as its default action
// would have. Returns at once when none came.
void End_By_Stop_Signal();

}  // namespace Host
