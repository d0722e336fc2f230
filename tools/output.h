// Where dotclock-snap's outputs go and how they are written.
#pragma once

#include <QByteArray>
#include <string>

// Writes bytes to the file named. "-" and /dev/stdout are standard output;
// /dev/fd/N and /proc/self/fd/N are descriptor N as it is open (appending where
// it appends, never truncated). What any other name reaches decides: a regular
// file, or none yet, however it is reached (links, /proc/self/cwd, /dev/shm), gets
// a temporary file beside its real path renamed over it, so a failure (a full disk,
// a file-size limit) leaves the old file whole and no partial file; anything else
// (a device, a FIFO, a socket, a terminal) is opened and written where it is.
// On failure returns false with error one line naming the file.
bool Write_Output(const std::string& name, const QByteArray& bytes, std::string& error);

// Whether two output names lead to the same file or descriptor, however named.
bool Same_Output(const std::string& first, const std::string& second);
