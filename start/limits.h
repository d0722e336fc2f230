// Resource limits fitted at start, before any thread or library is set up.
#pragma once

// Raises a soft stack limit too small for the libraries (the font library's
// parsing recurses deeply) as far as the hard limit allows, starting the program
// again so the main thread's stack takes the new size; raises a soft limit of open
// files too small the same way; and, under a limit of address space or data, keeps
// the C library to one heap, whose per-thread heaps would each reserve 64 MiB of
// it. Where a hard limit allows too little: one line naming the limit and exit 1.
// program names the lines ("dotclock"); argv is main's, for the new start.
void Fit_Limits(const char* program, char** argv);

// The least of each limit the program starts with, in bytes and descriptors.
inline constexpr unsigned long Least_Stack = 256ul << 10;  // the libraries were seen to need 96 KiB
inline constexpr unsigned long Least_Files = 64;  // Qt and GLib were seen to need 8 at start
