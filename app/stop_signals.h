// SIGTERM, SIGINT and SIGHUP as a message, then the end by that signal, as a
// screensaver daemon, a terminal and a session expect; and a start bounded in time.
#pragma once

namespace Host {

// From now on SIGTERM, SIGINT and SIGHUP (each unless ignored when the program
// started, as nohup leaves them) call action from the modal loop, as a message
// would. Should the loop not end the process within Stop_Grace_Ms (a display
// server stopped or gone keeps it waiting), the signal's default action ends it
// all the same, from whichever thread the timer reaches.
void On_Stop_Signal(void (*action)());

// When one of those signals came: ends the process by it, as its default action
// would have. Returns at once when none came.
void End_By_Stop_Signal();

// Ends the process with line (one line, newline included) and exit code 1 unless
// Started is called within seconds: a display server that accepts the connection
// and never answers would hold the start for ever.
void Bound_Start(int seconds, const char* line);
void Started();

inline constexpr int Stop_Grace_Ms = 1500;

}  // namespace Host
