// dotclock-snap's outputs: in place for devices and pipes, through a renamed temporary file otherwise.
#include "tools/output.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

#include "surface/text.h"

namespace {

// Qt's file errors lose errno on a short write ("Unknown error" for a full disk),
// so the bytes go through the descriptor here and the reason is the system's own.
bool Write_All(int descriptor, const char* data, size_t size, std::string& reason) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            reason = std::strerror(errno);
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool Is_Standard_Output(const std::string& name) { return name == "-" || name == "/dev/stdout"; }

// A new path or a regular file, reached through no name under /dev or /proc
// (there a name is an open descriptor or a device, written in place).
bool Replaceable(const std::string& name) {
    QFileInfo info(QString::fromLocal8Bit(name.c_str()));
    for (int hops = 0; hops < 40; ++hops) {
        const QString path = info.absoluteFilePath();
        if (path.startsWith(QLatin1String("/dev/")) || path.startsWith(QLatin1String("/proc/"))) return false;
        if (!info.isSymLink()) break;
        info.setFile(info.symLinkTarget());
    }
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0) return errno == ENOENT;
    return S_ISREG(status.st_mode);
}

// Opens the file, writes the bytes through its descriptor and, for a save file,
// renames it into place; a failed save leaves nothing behind.
template <typename File>
bool Write_File(const QString& path, const QByteArray& bytes, std::string& reason) {
    File out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        reason = out.errorString().toStdString();
        return false;
    }
    if (!Write_All(out.handle(), bytes.data(), static_cast<size_t>(bytes.size()), reason)) {
        if constexpr (std::is_same_v<File, QSaveFile>) out.cancelWriting();
        return false;
    }
    if constexpr (std::is_same_v<File, QSaveFile>) {
        if (!out.commit()) {
            reason = out.errorString().toStdString();
            return false;
        }
    }
    return true;
}

}  // namespace

void Hold_Standard_Descriptors() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1) continue;
        const int held = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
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

bool Write_Output(const std::string& name, const QByteArray& bytes, std::string& error) {
    if (Is_Standard_Output(name))
        return Write_Standard_Output({bytes.data(), static_cast<size_t>(bytes.size())}, error);
    const QString path = QString::fromLocal8Bit(name.c_str());
    std::string reason;
    const bool written = Replaceable(name) ? Write_File<QSaveFile>(path, bytes, reason)
                                           : Write_File<QFile>(path, bytes, reason);
    if (!written) error = "cannot write '" + Surface::Shown(name) + "': " + reason;
    return written;
}

bool Same_Output(const std::string& first, const std::string& second) {
    if (Is_Standard_Output(first) || Is_Standard_Output(second))
        return Is_Standard_Output(first) && Is_Standard_Output(second);
    namespace fs = std::filesystem;
    std::error_code failed;
    if (fs::equivalent(first, second, failed) && !failed) return true;
    const fs::path a = fs::absolute(first, failed).lexically_normal();
    const fs::path b = fs::absolute(second, failed).lexically_normal();
    return !failed && a == b;
}
