// Where dotclock-snap's outputs go and how they are written.
#pragma once

#include <QByteArray>
#include <string>
#include <string_view>

// Makes sure descriptors 0 to 2 are open (a closed one gets /dev/null read-only),
// so no file the tool opens later lands on standard output or error; writing to
// a standard output that was closed then fails as it should.
void Hold_Standard_Descriptors();

// Writes bytes to standard output; false, and error errno's reason, on failure.
bool Write_Standard_Output(std::string_view bytes, std::string& error);

// Writes bytes to the file named. "-" and /dev/stdout are standard output;
// /dev/fd/N and /proc/self/fd/N are descriptor N as it is open (appending where
// it appends, never truncated). A new path or a regular file gets a temporary file
// renamed over it, so a failure leaves no partial file; anything else (a device, a
// FIFO, a name reached through /dev or /proc) is opened and written where it is,
// never replaced.
// On failure returns false with error one line naming the file.
bool Write_Output(const std::string& name, const QByteArray& bytes, std::string& error);

// Whether two output names lead to the same file or descriptor, however named.
bool Same_Output(const std::string& first, const std::string& second);
