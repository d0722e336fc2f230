// The standard descriptors, held open, and standard output written and checked.
#include "start/standard_output.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Write_All loops until the kernel has taken all bytes, and Write_Standard_Output turns its reason
// into an error line; Hold_Standard_Descriptors fills gaps among descriptors 0 to 2, so it must
// run before other opens.
bool Write_All(int descriptor, const char* data, size_t size, std::string& reason) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            reason = std::strerror(errno);
            return false;
        }
        // A write may take only part: if 4 of 10 bytes go, the next pass offers the remaining 6.
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

void Hold_Standard_Descriptors() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1) continue;
        const int held = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        // open returns the lowest free number, so held is normally descriptor itself and must then
        // stay open.
        if (held >= 0 && held != descriptor) {
            ::dup2(held, descriptor);
            ::close(held);
        }
    }
}

bool Write_Standard_Output(std::string_view bytes, std::string& error) {
    std::string reason;
    if (Write_All(STDOUT_FILENO, bytes.data(), bytes.size(), reason)) return true;
    error = "cannot write to standard output: " + reason;
    return false;
}
