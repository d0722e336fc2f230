// Resource limits fitted at start.
#include "start/limits.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr rlim_t Wanted_Stack = 8ul << 20;  // the usual default
constexpr rlim_t Wanted_Files = 1024;       // past it some libraries' select() cannot look

// The soft limit raised to wanted (or the hard limit, if lower) when it is below least.
// False when the hard limit is below least; changed says whether the soft one moved.
bool Raise(int resource, rlim_t least, rlim_t wanted, rlimit& limit, bool& changed) {
    changed = false;
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= least) return true;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < least) return false;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(limit.rlim_max, wanted);
    changed = setrlimit(resource, &limit) == 0;
    return true;
}

bool Limited(int resource) {
    rlimit limit{};
    return getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

}  // namespace

void Fit_Limits(const char* program, char** argv) {
    rlimit limit{};
    bool changed = false;
    if (!Raise(RLIMIT_STACK, Least_Stack, Wanted_Stack, limit, changed)) {
        std::fprintf(stderr, "%s: the stack limit of %lu KiB is too small and cannot be raised: it needs %lu KiB (ulimit -s)\n",
                     program, static_cast<unsigned long>(limit.rlim_max / 1024), Least_Stack / 1024);
        std::_Exit(1);
    }
    if (changed) {  // the main thread's stack is sized at exec: start again under the new limit
        execv("/proc/self/exe", argv);
        std::fprintf(stderr, "%s: cannot start again with a larger stack (%s)\n", program, std::strerror(errno));
        std::_Exit(1);
    }
    if (!Raise(RLIMIT_NOFILE, Least_Files, Wanted_Files, limit, changed)) {
        std::fprintf(stderr, "%s: the limit of %lu open files is too small and cannot be raised: it needs %lu (ulimit -n)\n", program,
                     static_cast<unsigned long>(limit.rlim_max), Least_Files);
        std::_Exit(1);
    }
    if (Limited(RLIMIT_AS) || Limited(RLIMIT_DATA)) mallopt(M_ARENA_MAX, 1);
}
