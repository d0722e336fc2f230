// dotclock-snap's outputs: in place for devices and pipes, through a renamed temporary file for files.
#include "tools/output.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

#include "start/standard_output.h"
#include "text/printable.h"

namespace {

// The open descriptor a name stands for: "-", /dev/stdout and the like, /dev/fd/N
// and /proc/self/fd/N. Opening such a name anew would truncate what the descriptor
// appends to, so it is written as it is; -1 for any other name.
int Descriptor_Named(const std::string& name) {
    if (name == "-" || name == "/dev/stdout") return STDOUT_FILENO;
    if (name == "/dev/stderr") return STDERR_FILENO;
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string& folder : {std::string("/dev/fd/"), std::string("/proc/self/fd/"), own}) {
        if (name.size() <= folder.size() || name.compare(0, folder.size(), folder) != 0) continue;
        const std::string number = name.substr(folder.size());
        if (number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) return -1;
        return std::stoi(number);
    }
    return -1;
}

// Opens the file, writes the bytes through its descriptor and, for a save file,
// renames it into place; a failed save leaves nothing behind.
template <typename File>
bool Write_File(const QString& path, const QByteArray& bytes, std::string& reason) {
    File out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        reason = out.errorString().toStdString();
        // A save file is made beside its target first: a file one may write, in a
        // folder one may not, fails there.
        if constexpr (std::is_same_v<File, QSaveFile>) {
            const QFileInfo target(path);
            if (target.exists() && target.isWritable())
                reason = "cannot make its temporary file in '" +
                         Printable(target.absolutePath().toStdString()) + "': " + reason;
        }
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

// The file a name reaches once written, existing or not: the links in its folders
// and at its end followed (one to a file not made yet too), ".." taken after them,
// as the kernel does. Nothing for a name that cannot be resolved.
std::optional<std::filesystem::path> Destination(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code failed;
    fs::path path = fs::absolute(name, failed);
    for (int hops = 0; !failed && hops < 40; ++hops) {  // Linux's own bound on links in a row
        path = fs::weakly_canonical(path, failed);       // a dangling link at the end stays itself
        std::error_code absent;  // a file not there yet is no link
        if (failed || !fs::is_symlink(fs::symlink_status(path, absent))) break;
        const fs::path target = fs::read_symlink(path, failed);
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    if (failed) return std::nullopt;
    return path;
}

}  // namespace

bool Write_Output(const std::string& name, const QByteArray& bytes, std::string& error) {
    if (name == "-" || name == "/dev/stdout")
        return Write_Standard_Output({bytes.data(), static_cast<size_t>(bytes.size())}, error);
    std::string reason;
    if (const int descriptor = Descriptor_Named(name); descriptor >= 0) {
        if (::fcntl(descriptor, F_GETFD) == -1) {
            reason = std::strerror(errno);
        } else if (Write_All(descriptor, bytes.data(), static_cast<size_t>(bytes.size()), reason)) {
            return true;
        }
        error = "cannot write '" + Printable(name) + "': " + reason;
        return false;
    }
    // What the name reaches decides, not how it is spelt: a regular file (or none
    // yet) is replaced through its real path, anything else written where it is.
    struct stat status {};
    const bool exists = ::stat(name.c_str(), &status) == 0;
    const int absent = exists ? 0 : errno;
    bool written = false;
    if (exists && !S_ISREG(status.st_mode)) {
        written = Write_File<QFile>(QFile::decodeName(name.c_str()), bytes, reason);
    } else if (const auto real = Destination(name); real && (exists || absent == ENOENT)) {
        written = Write_File<QSaveFile>(QFile::decodeName(real->c_str()), bytes, reason);
    } else {
        reason = real ? std::strerror(absent) : "cannot follow its name to a file";
    }
    if (!written) error = "cannot write '" + Printable(name) + "': " + reason;
    return written;
}

bool Same_Output(const std::string& first, const std::string& second) {
    // However they are named: a descriptor's file, or the file at a path.
    const auto file_of = [](const std::string& name, struct stat& status) {
        const int descriptor = Descriptor_Named(name);
        return descriptor >= 0 ? ::fstat(descriptor, &status) == 0 : ::stat(name.c_str(), &status) == 0;
    };
    struct stat a {}, b {};
    if (file_of(first, a) && file_of(second, b)) return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    if (Descriptor_Named(first) >= 0 || Descriptor_Named(second) >= 0)
        return Descriptor_Named(first) == Descriptor_Named(second);
    const auto x = Destination(first), y = Destination(second);
    return x && y && *x == *y;
}
