// What the clock does when a count reaches zero, besides the sign: a command of
// the user's, and a desktop notification.
#pragma once

#include <functional>
#include <string>

namespace Host {

// Where a failure is said: one line, without the program's name (stderr by default).
using Report = std::function<void(const std::string& line)>;

// Runs command through /bin/sh -c, detached: in a session of its own, with
// /dev/null for its input and output, so it neither mixes its output into ours
// nor ends with the clock. Once it ends, a failure (it could not start, or exited
// other than 0, or was killed) is said through report; the clock goes on.
void Run_Detached(const std::string& command, Report report = {});

// Asks the session bus's notification service (org.freedesktop.Notifications) to
// show summary and body. Without a session bus or such a service, or when the
// call fails, says why through report ("no desktop notification: no session
// bus"); never waits for the answer.
void Notify(const std::string& summary, const std::string& body, Report report = {});

}  // namespace Host
