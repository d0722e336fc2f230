// The programs: resource of ~/.xscreensaver read as xscreensaver reads it: lines ending
// in a backslash go on, and "\n" ends each entry ("-" first switches one off, then
// a visual as "GL:", a name in quotes, and the command).
#include "settings/saver_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The trailing \\n is a backslash and the letter n, the mark that ends an entry, not a line break.
// The real line ending, and a continuing backslash where one is needed, are added when the entry
// is spliced in.
constexpr std::string_view Entry = "\t\t\t\tdotclock --root\t\t\t\t    \\n";
constexpr off_t Largest_File = 1024 * 1024;  // xscreensaver's own is a few kB

// Offsets into the text rather than views, so that the edit can cut the text at these places and
// find the original line ending at End.
struct Line {
    size_t Start, End;  // End before the '\n' (and a '\r' before it)
};

// "a\r\nb" gives {0,1} and {3,4}. A final newline starts no extra empty line, and empty text gives
// no lines.
std::vector<Line> Lines_Of(std::string_view text) {
    std::vector<Line> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t newline = text.find('\n', start);
        size_t end = newline == std::string_view::npos ? text.size() : newline;
        const size_t next = newline == std::string_view::npos ? text.size() : newline + 1;
        if (end > start && text[end - 1] == '\r') --end;
        lines.push_back({start, end});
        start = next;
    }
    return lines;
}

bool Goes_On(std::string_view line) { return !line.empty() && line.back() == '\\'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Whether an entry's command is dotclock's, by any path.
bool Names_Dotclock(std::string_view entry) {
    entry = Trimmed(entry);
    if (entry.starts_with('-')) entry = Trimmed(entry.substr(1));
    const size_t first_end = entry.find_first_of(" \t");
    if (const std::string_view first = entry.substr(0, first_end); first.ends_with(':'))
        entry = Trimmed(entry.substr(first.size()));
    if (entry.starts_with('"')) {
        const size_t close = entry.find('"', 1);
        // Without a closing quote there is no telling where the command starts, so the entry
        // counts as another program's.
        if (close == std::string_view::npos) return false;
        entry = Trimmed(entry.substr(close + 1));
    }
    std::string_view command = entry.substr(0, entry.find_first_of(" \t"));
    if (const size_t slash = command.rfind('/'); slash != std::string_view::npos) command.remove_prefix(slash + 1);
    return command == "dotclock";
}

std::string Said(int error) { return std::strerror(error); }

// Writes text to path through a file beside it, renamed into place; false, with why, if it cannot.
bool Replace_File(const std::string& path, const std::string& text, mode_t mode, std::string& why) {
    const std::string beside = path + ".dotclock-new";
    // The new file lies in the same folder because rename cannot cross filesystems. O_TRUNC reuses
    // one left by an interrupted run, and O_NOFOLLOW refuses a symbolic link at that name.
    const int file = open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
    if (file < 0) {
        why = "cannot write " + beside + " (" + Said(errno) + ")";
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text or be interrupted by a signal, so the loop goes on
        // from done.
        const ssize_t wrote = write(file, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        done += static_cast<size_t>(wrote);
    }
    // fsync runs only once all the text is written, and before the rename, so that path does not
    // come to name a file whose data has yet to reach the disk.
    const int error = done < text.size() ? (errno ? errno : ENOSPC) : fsync(file) != 0 ? errno : 0;
    // Some filesystems report a failed write only at close, so its result counts too; an earlier
    // error takes precedence.
    if (close(file) != 0 && error == 0) {
        why = "cannot write " + beside + " (" + Said(errno) + ")";
        unlink(beside.c_str());
        return false;
    }
    // An earlier error skips the rename, so path keeps its old content on any failure here and
    // only the new file is removed.
    if (error != 0 || rename(beside.c_str(), path.c_str()) != 0) {
        why = "cannot write " + (error != 0 ? beside : path) + " (" + Said(error != 0 ? error : errno) + ")";
        unlink(beside.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Edits text only when it returns Added. The first programs resource decides: it either lists
// dotclock already or gets the entry.
Saver_List_Edit Add_To_Saver_List(std::string& text) {
    const std::vector<Line> lines = Lines_Of(text);
    const auto line_text = [&](const Line& line) { return std::string_view(text).substr(line.Start, line.End - line.Start); };
    for (size_t at = 0; at < lines.size(); ++at) {
        // Moving at to the resource's last line also keeps a continuation line that happens to
        // begin with "programs" from being taken for a resource.
        const size_t first = at;
        while (at + 1 < lines.size() && Goes_On(line_text(lines[at]))) ++at;  // one resource, its last line at
        std::string_view head = Trimmed(line_text(lines[first]));
        if (head.starts_with('*')) head.remove_prefix(1);
        if (!head.starts_with("programs")) continue;
        head = Trimmed(head.substr(8));
        // The colon must follow the name, so a longer name such as programsX: is passed over.
        if (!head.starts_with(':')) continue;
        // The value, its lines joined; its entries end at each "\n".
        std::string value(head.substr(1));
        for (size_t more = first + 1; more <= at; ++more) {
            if (Goes_On(value)) value.pop_back();
            value += line_text(lines[more]);
        }
        if (Goes_On(value)) value.pop_back();
        // With no mark left, end is the value's size and start moves past it, ending the loop.
        // "a\\nb", four characters, gives "a" and then "b".
        for (size_t start = 0; start <= value.size();) {
            const size_t end = std::min(value.find("\\n", start), value.size());
            if (Names_Dotclock(std::string_view(value).substr(start, end - start))) return Saver_List_Edit::Listed;
            start = end + 2;
        }
        // dotclock's entry as a line of its own after the resource's first.
        const Line& head_line = lines[first];
        const std::string_view head_text = line_text(head_line);
        std::string head_after(head_text);
        std::string entry(Entry);
        // The list continues below, so the entry needs a backslash of its own, or the old entries
        // after it would be cut off.
        if (Goes_On(head_text)) {
            entry += '\\';
        } else if (!Trimmed(head.substr(1)).empty()) {  // a list of one, on this line
            // "programs: foo" becomes "programs: foo \\n\\": foo's entry is ended and the line
            // continued. If the end mark is there already, only the backslash is added. The new
            // entry is then the last line and takes none.
            head_after += Trimmed(head_after).ends_with("\\n") ? "\\" : " \\n\\";
        } else {
            head_after += "\t\\";
        }
        const size_t line_end = text.find('\n', head_line.End);
        // Copies the line's own ending, so a file with \r\n keeps it; a last line without a
        // newline gets "\n".
        const std::string ending = line_end == std::string::npos ? "\n" : text.substr(head_line.End, line_end + 1 - head_line.End);
        std::string edited = text.substr(0, head_line.Start) + head_after + ending + entry + ending;
        if (line_end != std::string::npos) edited += text.substr(line_end + 1);
        // head and head_text are views into text, so the result is built apart and they must not
        // be used after this.
        text = std::move(edited);
        return Saver_List_Edit::Added;
    }
    return Saver_List_Edit::No_List;
}

// Returns an exit status, 0 also when dotclock was listed already, and sets line to the message in
// every case.
int Install_Screensaver(const std::string& home, std::string& line) {
    if (home.empty() || home.front() != '/') {
        line = "HOME names no folder, so there is no ~/.xscreensaver to add dotclock to";
        return 1;
    }
    std::string path = home + (home.back() == '/' ? "" : "/") + ".xscreensaver";
    // A link (as a dotfiles manager makes) stays one: the file it names is replaced.
    if (char* real = realpath(path.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO, which the check
    // for a regular file then turns away.
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0 && errno == ENOENT) {
        line = "there is no " + path + " yet: open xscreensaver's settings (xscreensaver-settings) once and "
               "save, then run dotclock --install-screensaver again";
        return 1;
    }
    if (file < 0) {
        line = "cannot read " + path + " (" + Said(errno) + ")";
        return 1;
    }
    struct stat status {};
    std::string text;
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > Largest_File) {
        close(file);
        line = path + " is not xscreensaver's settings file (not a file, or over 1 MiB)";
        return 1;
    }
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(file, buffer, sizeof buffer)) > 0 && text.size() <= Largest_File) text.append(buffer, static_cast<size_t>(got));
    // Taken before close, which may change errno.
    const int read_error = got < 0 ? errno : 0;
    close(file);
    if (read_error != 0) {
        line = "cannot read " + path + " (" + Said(read_error) + ")";
        return 1;
    }
    const std::string before = text;
    switch (Add_To_Saver_List(text)) {
    case Saver_List_Edit::Listed:
        line = path + " lists dotclock already: nothing changed";
        return 0;
    case Saver_List_Edit::No_List:
        line = path + " holds no programs: list yet: open xscreensaver's settings (xscreensaver-settings) once "
               "and save, then run dotclock --install-screensaver again";
        return 1;
    case Saver_List_Edit::Added: break;
    }
    std::string why;
    const mode_t mode = status.st_mode & 07777;
    // The backup comes first: if it fails, the settings file is not touched. A run that finds
    // dotclock listed never gets here, so it leaves an earlier backup alone.
    if (!Replace_File(path + ".bak", before, mode, why) || !Replace_File(path, text, mode, why)) {
        line = why;
        return 1;
    }
    line = "added dotclock to the display modes in " + path + " (the old file kept as " + path +
           ".bak); pick it in xscreensaver's settings";
    return 0;
}
