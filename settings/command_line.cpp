// Words of a command line, and lines of the settings file, read against the table.
#include "settings/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/command_words.h"
#include "text/printable.h"
#include "text/utf8.h"

namespace {

// The largest settings file read: a few hundred lines are plenty.
constexpr off_t Largest_File = 64 * 1024;

// Reads the option word at words[at] and its value, moving at past them. False,
// with error one line, for an option the program lacks or a value missing or needless.
bool Read_Word(Program program, const std::vector<std::string>& words, size_t& at, const Option_Word& word,
               Given_Option& given, std::string& error) {
    given = {Find_Option(program, word.Name), word.Value, word.Typed, 0};
    if (!given.Is) {
        error = Unknown_Option(word);
        return false;
    }
    if (given.Is->Value.empty()) {
        if (word.Value) error = Needless_Value(word);
        return !word.Value;
    }
    if (word.Value || (given.Is->Flags & Option_Flag::Optional_Value)) return true;
    if (at + 1 == words.size()) {
        error = Missing_Value(word);
        return false;
    }
    given.Value = words[++at];
    return true;
}

// Qt reads its options' values only as the word after the name (-platform NAME);
// the debugger's takes its own '='.
void Add_Qt_Option(const Given_Option& given, std::vector<std::string>& qt_options) {
    if (!given.Value) {
        qt_options.push_back(given.Typed);
    } else if (given.Is->Name == "qmljsdebugger") {
        qt_options.push_back(given.Typed + "=" + *given.Value);
    } else {
        qt_options.push_back(given.Typed);
        qt_options.push_back(*given.Value);
    }
}

struct Command_Line {
    std::vector<Given_Option> Given;
    std::vector<std::string> Qt_Options;
};

// All of dotclock's words; as with Qt's parser, "--" ends the options and a
// wrong option is said before a stray argument.
std::optional<Command_Line> Read_Clock_Words(const std::vector<std::string>& words, std::string& error) {
    Command_Line line;
    std::optional<std::string> stray;
    for (size_t at = 0; at < words.size(); ++at) {
        const std::optional<Option_Word> word = Read_Option_Word(words[at]);
        if (words[at] == "--") {
            if (at + 1 < words.size() && !stray) stray = words[at + 1];
            break;
        }
        if (!word) {
            if (!stray) stray = words[at];
            continue;
        }
        Given_Option given;
        if (!Read_Word(Program::Clock, words, at, *word, given, error)) return std::nullopt;
        if (given.Is->Sets == Setting::Qt) Add_Qt_Option(given, line.Qt_Options);
        else line.Given.push_back(std::move(given));
    }
    if (stray) {
        error = Unexpected_Argument(*stray);
        return std::nullopt;
    }
    return line;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
    return text;
}

// The file's text; nothing, and no error, when there is no file.
std::optional<std::string> File_Text(const std::string& path, Reading_Error& error) {
    error = {{}, path, 0};
    // Not blocking: a FIFO in the file's place must not hang the clock.
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        error.Text = std::string("cannot read it (") + std::strerror(errno) + ")";
        return std::nullopt;
    }
    struct stat status {};
    std::string text;
    if (fstat(file, &status) != 0) {
        error.Text = std::string("cannot read it (") + std::strerror(errno) + ")";
    } else if (!S_ISREG(status.st_mode)) {
        error.Text = "is not a file of settings (a folder or a device?)";
    } else if (status.st_size > Largest_File) {
        error.Text = "is larger than " + std::to_string(Largest_File / 1024) + " KiB: not a file of settings";
    } else {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(file, buffer, sizeof buffer)) > 0 && text.size() <= Largest_File)
            text.append(buffer, static_cast<size_t>(got));
        if (got < 0) error.Text = std::string("cannot read it (") + std::strerror(errno) + ")";
        else if (text.size() > Largest_File)  // grown while read
            error.Text = "is larger than " + std::to_string(Largest_File / 1024) + " KiB: not a file of settings";
    }
    close(file);
    if (!error.Text.empty()) return std::nullopt;
    return text;
}

// The file's options, one a line: "name = value", or "name" for a switch; '#'
// first on a line makes it a comment.
std::optional<std::vector<Given_Option>> Read_Settings_Lines(const std::string& text, Reading_Error& error) {
    std::vector<Given_Option> given;
    int number = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = Trimmed(std::string_view(text).substr(start, end - start));
        start = end + 1;
        error.Line = ++number;
        if (line.empty() || line.front() == '#') continue;
        if (!Is_Utf8(line)) {
            error.Text = "the line is not UTF-8 text: '" + std::string(line) + "'";
            return std::nullopt;
        }
        if (line.find('\0') != std::string_view::npos) {
            error.Text = "the line holds a NUL byte: '" + std::string(line) + "'";
            return std::nullopt;
        }
        const size_t equals = line.find('=');
        Option_Word word;
        word.Typed = word.Name = std::string(Trimmed(line.substr(0, equals)));
        if (equals != std::string_view::npos) word.Value = std::string(Trimmed(line.substr(equals + 1)));
        Given_Option option{Find_Option(Program::Clock, word.Name), word.Value, word.Typed, number};
        if (!option.Is || option.Is->Sets == Setting::Qt) {
            error.Text = Unknown_Option(word);
            return std::nullopt;
        }
        if (option.Is->Flags & Option_Flag::Command_Line_Only) {
            error.Text = "'" + word.Name + "' is for the command line, not a settings file";
            return std::nullopt;
        }
        if (option.Is->Value.empty() && word.Value) {
            error.Text = Needless_Value(word);
            return std::nullopt;
        }
        if (!option.Is->Value.empty() && !word.Value && !(option.Is->Flags & Option_Flag::Optional_Value)) {
            error.Text = Missing_Value(word);
            return std::nullopt;
        }
        given.push_back(std::move(option));
    }
    return given;
}

}  // namespace

std::string Settings_File_Path() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/dotclock/dotclock.conf";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.config/dotclock/dotclock.conf";
    return {};
}

std::optional<Clock_Request> Read_Clock_Options(const std::vector<std::string>& words, const char* screensaver_window,
                                                const std::string& settings_file, Reading_Error& error) {
    error = {};
    Clock_Request asked;
    // The usage and the version win over every other word, good or bad, and over the environment.
    asked.Help = Asks_For_Help(words);
    asked.Version = !asked.Help && Asks_For_Version(words);
    if (asked.Help || asked.Version) return asked;

    std::optional<Command_Line> line = Read_Clock_Words(words, error.Text);
    if (!line) return std::nullopt;
    Option_Error wrong;
    std::optional<Clock_Request> request = Build_Clock_Request(line->Given, screensaver_window, wrong);
    if (!request) {
        error.Text = wrong.Text;
        return std::nullopt;
    }
    request->Qt_Options = line->Qt_Options;
    const bool no_config = std::any_of(line->Given.begin(), line->Given.end(),
                                       [](const Given_Option& given) { return given.Is->Sets == Setting::No_Config; });
    if (no_config || settings_file.empty()) return request;

    const std::optional<std::string> text = File_Text(settings_file, error);
    if (!text) {
        if (!error.Text.empty()) return std::nullopt;
        error = {};
        return request;
    }
    std::optional<std::vector<Given_Option>> lines = Read_Settings_Lines(*text, error);
    if (!lines) return std::nullopt;
    // What the command line sets, the file does not; --screen all asks for full
    // screen on every monitor, so it sets the place too.
    const auto overrides = [](const Given_Option& typed, const Given_Option& given) {
        return Rivals(typed.Is->Sets, given.Is->Sets) ||
               (typed.Is->Sets == Setting::Screen && typed.Value == All_Screens && given.Is->Sets == Setting::Place);
    };
    std::vector<Given_Option> merged;
    for (Given_Option& given : *lines)
        if (std::none_of(line->Given.begin(), line->Given.end(),
                         [&](const Given_Option& typed) { return overrides(typed, given); }))
            merged.push_back(std::move(given));
    if (merged.empty()) {
        error = {};
        return request;
    }
    merged.insert(merged.end(), line->Given.begin(), line->Given.end());
    request = Build_Clock_Request(merged, screensaver_window, wrong);
    if (!request) {
        error.Text = wrong.Text;
        // Said of the file's line, or of the command line when it is one of its words.
        error.Line = wrong.At ? wrong.At->Line : 0;
        if (!wrong.At || wrong.At->Line == 0) error.File.clear();
        return std::nullopt;
    }
    request->Qt_Options = line->Qt_Options;
    error = {};
    return request;
}

std::optional<Snap_Request> Read_Snap_Options(const std::vector<std::string>& words, std::string& error) {
    Snap_Request request;
    // The usage and the version win over every other word, good or bad, as in dotclock.
    request.Help = Asks_For_Help(words);
    request.Version = !request.Help && Asks_For_Version(words);
    if (request.Help || request.Version) return request;
    // Word by word, each value read as it comes.
    for (size_t at = 0; at < words.size(); ++at) {
        const std::optional<Option_Word> word = Read_Option_Word(words[at]);
        if (!word) {
            error = Unexpected_Argument(words[at]);
            return std::nullopt;
        }
        Given_Option given;
        if (!Read_Word(Program::Snap, words, at, *word, given, error) || !Apply_Snap_Option(given, request, error))
            return std::nullopt;
    }
    return request;
}

std::optional<std::string> Asked_Platform(const std::vector<std::string>& qt_options) {
    for (size_t at = 0; at + 1 < qt_options.size(); ++at)
        if (qt_options[at] == "-platform" || qt_options[at] == "--platform") return qt_options[at + 1];
    return std::nullopt;
}
