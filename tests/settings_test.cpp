// The table of options and the readers of both command lines and of dotclock's settings file.
#include <gtest/gtest.h>

#include <QColor>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "mesh/mesh.h"
#include "settings/colours.h"
#include "settings/command_line.h"
#include "settings/options.h"

namespace {

namespace fs = std::filesystem;

// Keeps one settings file in a temporary folder of its own. Read fills that file and passes it to
// the reader together with command-line words, and error_ tells afterwards what was refused and
// where.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "settings_test.XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        folder_ = pattern;
        // Just the path is set here; the file comes into being with the first Read.
        file_ = (folder_ / "dotclock.conf").string();
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Reads words with the file holding text.
    std::optional<Clock_Request> Read(const std::string& text, const std::vector<std::string>& words = {}) {
        // Opening truncates, so a second Read in one test starts from its own text alone. The
        // temporary stream is closed at the end of the statement, before the file is read.
        std::ofstream(file_, std::ios::binary) << text;
        // The nullptr says that no screensaver window was handed over, so the words and the file
        // alone decide the place.
        return Read_Clock_Options(words, nullptr, file_, error_);
    }

    fs::path folder_;
    std::string file_;
    // Shared by the reads of one test, so it has to be looked at before the next Read.
    Reading_Error error_;
};

// For texts known to be colours: the result is dereferenced without a check.
int32_t Colour(const char* text) { return *Colour_Of_Text(text); }

TEST_F(SettingsFileTest, GoodFilesSetWhatTheySayAndTheCommandLineWins) {
    using Kind = Placement::Kind;
    struct Case {
        const char* file;
        std::vector<std::string> words;
        // From here on the fields are what the request must hold once file and words are merged. A
        // row that sets nothing expects the defaults: full screen, width 960, fps 0, fit and
        // status on.
        bool readable;
        std::string format;
        int32_t colour;
        Kind kind;
        int width, fps;
        bool fit, status;
    };
    const int32_t red = Red_Sign;
    // A word on the command line displaces the file's line for the same thing, even one that would
    // be refused by itself: "fps = 0" with --fps 20 gives 20. A place goes as a whole, so --root
    // over "window = 800x600" leaves width 960, not 800. A '#' starts a comment at the beginning
    // of a line, after blanks at most; within a value it is kept, as in "%H:%M # and more".
    const Case cases[] = {
        {"", {}, false, "", red, Kind::Full_Screen, 960, 0, true, true},
        {"\n   \n# readable\n", {}, false, "", red, Kind::Full_Screen, 960, 0, true, true},
        {"readable\nformat = %H:%M\ncolour = #00ff00\n", {}, true, "%H:%M", Colour("#00ff00"), Kind::Full_Screen, 960, 0, true, true},
        {"  readable  \r\n\tformat=%H:%M # and more\r\n  # colour = #00ff00\n", {}, true, "%H:%M # and more", red, Kind::Full_Screen, 960, 0, true, true},
        {"fps = 30", {}, false, "", red, Kind::Full_Screen, 960, 30, true, true},
        {"fps = 0\n", {"--fps", "20"}, false, "", red, Kind::Full_Screen, 960, 20, true, true},
        {"window = 800x600\n", {}, false, "", red, Kind::Window, 800, 0, true, true},
        {"window\n", {}, false, "", red, Kind::Window, 960, 0, true, true},
        {"window = 800x600\n", {"--root"}, true, "", red, Kind::Foreign, 960, 0, true, false},  // a screensaver is readable
        {"window = 800x600\n", {"-geometry", "640x360"}, false, "", red, Kind::Window, 640, 0, true, true},
        {"no-fit\n", {"--fit"}, false, "", red, Kind::Full_Screen, 960, 0, true, true},
        {"status\nformat = %H\n", {"--no-status", "--format", "%M"}, false, "%M", red, Kind::Full_Screen, 960, 0, true, false},
        {"fps = 0\nbogus\n", {"--no-config"}, false, "", red, Kind::Full_Screen, 960, 0, true, true},
        {"format = caf\xC3\xA9", {}, false, "caf\xC3\xA9", red, Kind::Full_Screen, 960, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("file '") + c.file + "'");
        const std::optional<Clock_Request> request = Read(c.file, c.words);
        // ASSERT leaves the test at the first refused row, so the lines below don't dereference an
        // empty request.
        ASSERT_TRUE(request) << error_.Text;
        EXPECT_EQ(c.readable, request->Settings.Readable);
        EXPECT_EQ(c.format, request->Settings.Format);
        EXPECT_EQ(c.colour, request->Settings.Colour);
        EXPECT_EQ(c.kind, request->Place.kind);
        EXPECT_EQ(c.width, request->Place.width);
        EXPECT_EQ(c.fps, request->Place.fps);
        EXPECT_EQ(c.fit, request->Place.fit);
        EXPECT_EQ(c.status, request->Settings.Status);
    }
}

TEST_F(SettingsFileTest, BadLinesAreNamedWithTheirLine) {
    struct Case {
        // A std::string because one row holds a NUL byte, at which a const char* would end. That
        // row passes its length: "format = a" is 10 characters, and the NUL and the b make 12.
        std::string file;
        int line;
        const char* said;
    };
    // Errors about a value name the option with its dashes and in the spelling used, --color or
    // --colour, while an unknown word is quoted as it stands in the file. Options that make the
    // program do something else, such as help, are known but refused here.
    const Case cases[] = {
        {"readable\nfps = 0\n", 2, "--fps wants a number of frames a second from 1 to 100, not '0'"},
        {"# settings\nbogus\n", 2, "unknown option 'bogus'"},
        {"readable = yes", 1, "option readable takes no value"},
        {"fps", 1, "option fps needs a value"},
        {"colour =redd", 1, "--colour wants a colour name (green) or #rgb or #rrggbb in hex digits, not 'redd'"},
        {"color = #ff00", 1, "--color wants a colour name"},
        {"help", 1, "'help' is for the command line, not a settings file"},
        {"version", 1, "'version' is for the command line, not a settings file"},
        {"list-screens", 1, "'list-screens' is for the command line, not a settings file"},
        {"no-config", 1, "'no-config' is for the command line, not a settings file"},
        {"platform = xcb", 1, "unknown option 'platform'"},
        {"time = 12:00:00", 1, "unknown option 'time'"},
        {"= 5", 1, "unknown option ''"},
        {"fit\n\nno-fit\n", 3, "--fit and --no-fit exclude each other"},
        {"window = 800x600\nno-fit\n", 2, "--no-fit is for full screen: a window always fits its picture"},
        {"window = 0x5\n", 1, "--window wants sizes from 1 to 16384, not '0x5'"},
        {"readable\nformat = %\xFF\n", 2, "the line is not UTF-8 text: 'format = %\xFF'"},
        {std::string("format = a\0b", 12), 1, "the line holds a NUL byte: 'format = a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("file '" + c.file + "'");
        EXPECT_FALSE(Read(c.file));
        // File holds the settings file's path when the fault lies in the file, and is empty when
        // it lies on the command line.
        EXPECT_EQ(file_, error_.File);
        EXPECT_EQ(c.line, error_.Line);
        // A result of 0 means that the message starts with said, so a row may give just the
        // beginning of a long message.
        EXPECT_EQ(0u, error_.Text.find(c.said)) << error_.Text;
    }
}

TEST_F(SettingsFileTest, TheCommandLineIsSaidFirstAndAloneNeedsNoFile) {
    const std::string bad = "bogus\n";
    // With these words the bad line in the file must not matter, so that help, for one, can still
    // be had while the settings are broken.
    for (const std::vector<std::string>& words : {std::vector<std::string>{"--help"}, {"--version"}, {"--no-config"}})
        EXPECT_TRUE(Read(bad, words)) << words.front();
    // Both sources are wrong here, and the command line's error is the one to be reported.
    EXPECT_FALSE(Read(bad, {"--fps", "0"}));
    EXPECT_EQ("", error_.File);
    EXPECT_EQ("--fps wants a number of frames a second from 1 to 100, not '0'", error_.Text);
    // An error of the command line's own word stays the command line's.
    EXPECT_FALSE(Read("window = 800x600\n", {"--no-fit"}));
    // --no-fit clashes with the window that the file asks for, yet the word at fault was typed, so
    // no file is named.
    EXPECT_EQ("", error_.File);
}

TEST_F(SettingsFileTest, AFileThatIsNoneOrCannotBeReadIsSaidOfTheWholeFile) {
    // Having no settings file is the normal case and no error, whether the file or its whole
    // folder doesn't exist.
    EXPECT_TRUE(Read_Clock_Options({}, nullptr, (folder_ / "none.conf").string(), error_));
    EXPECT_TRUE(Read_Clock_Options({}, nullptr, (folder_ / "none" / "dotclock.conf").string(), error_));
    // Neither a folder, nor an endless device, nor a FIFO nobody writes is read.
    fs::create_directory(folder_ / "folder.conf");
    // The link leads to a device that never reaches an end of file, so the kind of file has to be
    // found behind the link, not from the link itself.
    fs::create_symlink("/dev/zero", folder_ / "zero.conf");
    // Opening a FIFO for reading in the usual blocking way waits for a writer. There is none here,
    // so a reader that did this would hang the test.
    ASSERT_EQ(0, mkfifo((folder_ / "fifo.conf").c_str(), 0600));
    for (const char* name : {"folder.conf", "zero.conf", "fifo.conf"}) {
        EXPECT_FALSE(Read_Clock_Options({}, nullptr, (folder_ / name).string(), error_)) << name;
        EXPECT_EQ(0, error_.Line);
        EXPECT_EQ("is not a file of settings (a folder or a device?)", error_.Text);
    }
    // 70 KiB of '#' would be one harmless comment line, so its size is the sole reason to refuse
    // it.
    EXPECT_FALSE(Read(std::string(70 * 1024, '#')));
    EXPECT_EQ(0, error_.Line);
    EXPECT_EQ("is larger than 64 KiB: not a file of settings", error_.Text);
}

TEST(SettingsFilePath, FollowsXdgConfigHomeElseHome) {
    struct Case {
        // In config and home nullptr stands for a variable that is not set, which the environment
        // keeps apart from one set to an empty string.
        const char *config, *home, *path;
    };
    // XDG_CONFIG_HOME counts if it is an absolute path; when it is empty, relative or unset,
    // .config under HOME takes its place. With neither variable there is no path, and the result
    // is empty.
    const Case cases[] = {
        {"/x/config", "/home/me", "/x/config/dotclock/dotclock.conf"},
        {"", "/home/me", "/home/me/.config/dotclock/dotclock.conf"},
        {"relative", "/home/me", "/home/me/.config/dotclock/dotclock.conf"},  // not absolute: not used
        {nullptr, "/home/me", "/home/me/.config/dotclock/dotclock.conf"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        // The last argument, 1, makes setenv replace the value that the row before has left.
        c.config ? setenv("XDG_CONFIG_HOME", c.config, 1) : unsetenv("XDG_CONFIG_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(c.path, Settings_File_Path());
    }
}

TEST(ClockCommandLine, QtGetsItsOwnOptionsWithTheirValuesAsWordsOfTheirOwn) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> qt;
        // What Asked_Platform finds in the words kept for Qt; nullopt when they name no platform.
        std::optional<std::string> platform;
    };
    // "--platform=offscreen" is split into two words with its dashes kept, while
    // "-qmljsdebugger=port:1234" stays one word. -geometry is read by dotclock itself and so isn't
    // handed on. In the last row -platform is the value of --format, so Qt gets nothing.
    const Case cases[] = {
        {{"-platform", "offscreen"}, {"-platform", "offscreen"}, "offscreen"},
        {{"--platform", "offscreen", "--readable"}, {"--platform", "offscreen"}, "offscreen"},
        {{"--platform=offscreen"}, {"--platform", "offscreen"}, "offscreen"},
        {{"-platform=wayland;xcb"}, {"-platform", "wayland;xcb"}, "wayland;xcb"},
        {{"-geometry", "400x300", "-reverse", "--fps=5"}, {"-reverse"}, std::nullopt},
        {{"-qmljsdebugger=port:1234"}, {"-qmljsdebugger=port:1234"}, std::nullopt},
        {{"--format", "-platform"}, {}, std::nullopt},  // a value, not an option
    };
    for (const Case& c : cases) {
        Reading_Error error;
        // The empty path means no settings file, which keeps the result independent of the
        // settings of whoever runs the test.
        const auto request = Read_Clock_Options(c.words, nullptr, "", error);
        ASSERT_TRUE(request) << c.words.front() << ": " << error.Text;
        EXPECT_EQ(c.qt, request->Qt_Options) << c.words.front();
        EXPECT_EQ(c.platform, Asked_Platform(request->Qt_Options)) << c.words.front();
    }
}

// Counts in both programs: their values read, two at once or with --format refused,
// and the command line's count replacing a file's format.
TEST(CountOptions, CountsAreReadAndExcludeOneAnotherAndTheFormat) {
    struct Case {
        std::vector<std::string> words;
        // Left at {} in refused rows, where neither it nor the duration is compared.
        Count_Kind kind;
        int64_t duration_ms;
        const char* said;  // the one line of a refused command line
    };
    // 25m is 25 * 60 * 1000 = 1,500,000 ms and 1:30:00 is 5400 s. A stopwatch and an end time
    // carry no duration, hence 0. Two counts are named in the order typed, but a clash with
    // --format names --format first wherever it stands. A date that doesn't exist, such as 30
    // February, is refused and not moved into March.
    const Case cases[] = {
        {{"--countdown", "25m"}, Count_Kind::Countdown, 1'500'000, ""},
        {{"--countdown=1:30:00"}, Count_Kind::Countdown, 5'400'000, ""},
        {{"--stopwatch"}, Count_Kind::Stopwatch, 0, ""},
        {{"--until", "2027-01-01 00:00"}, Count_Kind::Until, 0, ""},
        {{"--countdown", "-5m"}, {}, 0, "--countdown wants a duration such as 90, 90s, 25m, 1h30m, 25:00 or 1:30:00, not '-5m'"},
        {{"--countdown", "25x"}, {}, 0, "--countdown wants a duration such as"},
        {{"--countdown", "99:99"}, {}, 0, "--countdown wants a duration such as"},
        {{"--countdown", ""}, {}, 0, "--countdown wants a duration such as"},
        {{"--countdown", "99999999999999999999"}, {}, 0, "--countdown wants a duration of at most 9999 days"},
        {{"--countdown"}, {}, 0, "option --countdown needs a value"},
        {{"--until", "2027-02-30 00:00"}, {}, 0, "--until wants a time such as 14:30"},
        {{"--until", "25:00"}, {}, 0, "--until wants a time such as 14:30"},
        {{"--until", ""}, {}, 0, "--until wants a time such as 14:30"},
        {{"--stopwatch=now"}, {}, 0, "option --stopwatch takes no value"},
        {{"--countdown", "5m", "--until", "14:30"}, {}, 0, "--countdown and --until exclude each other"},
        {{"--stopwatch", "--countdown", "5m"}, {}, 0, "--stopwatch and --countdown exclude each other"},
        {{"--format", "%H", "--stopwatch"}, {}, 0, "--format and --stopwatch exclude each other"},
        {{"--countdown", "5m", "--format", "%H"}, {}, 0, "--format and --countdown exclude each other"},
        {{"--alert-colour", "amber"}, {}, 0, "--alert-colour wants a colour name (green) or #rgb or #rrggbb in hex digits, not 'amber'"},
        {{"--at-zero", " "}, {}, 0, "--at-zero wants a command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front() + (c.words.size() > 1 ? " " + c.words[1] : ""));
        Reading_Error error;
        const std::optional<Clock_Request> clock = Read_Clock_Options(c.words, nullptr, "", error);
        std::string snap_error;
        std::vector<std::string> snap_words;
        // The snap reader gets the same words without --at-zero and its value. For that row
        // nothing remains, so the snap result is not checked below.
        for (const std::string& word : c.words)
            if (word != "--at-zero" && word != " ") snap_words.push_back(word);
        const std::optional<Snap_Request> snap = Read_Snap_Options(snap_words, snap_error);
        // A non-empty said marks a refused row: both readers must then give no request and a
        // message with the same beginning.
        if (*c.said) {
            EXPECT_FALSE(clock);
            EXPECT_EQ(0u, error.Text.find(c.said)) << error.Text;
            if (c.words.front() != "--at-zero") {
                EXPECT_FALSE(snap);
                EXPECT_EQ(0u, snap_error.find(c.said)) << snap_error;
            }
            continue;
        }
        ASSERT_TRUE(clock) << error.Text;
        ASSERT_TRUE(snap) << snap_error;
        EXPECT_EQ(c.kind, clock->Settings.Count.Kind);
        EXPECT_EQ(c.kind, snap->Settings.Count.Kind);
        // The duration is compared for the clock alone; for snap the kind of count is enough here.
        EXPECT_EQ(c.duration_ms, clock->Settings.Count.Duration_Ms);
    }
}

TEST_F(SettingsFileTest, ACountOnTheCommandLineReplacesTheFilesFormatAndCount) {
    // A bare 90 is a number of seconds. The file's format has to go, since a count and a format
    // exclude each other, but its alert colour and its command for zero don't conflict and must
    // survive.
    const std::optional<Clock_Request> request =
        Read("format = %H:%M\nalert-colour = #00ff00\nat-zero = touch done\n", {"--countdown", "90"});
    ASSERT_TRUE(request) << error_.Text;
    EXPECT_EQ(Count_Kind::Countdown, request->Settings.Count.Kind);
    EXPECT_EQ("", request->Settings.Format);
    EXPECT_EQ(Colour("#00ff00"), request->Settings.Alert_Colour);
    EXPECT_EQ("touch done", request->At_Zero);
    // The other way round: a format typed on the command line drops the file's countdown.
    EXPECT_TRUE(Read("countdown = 25m\n", {"--format", "%H"}));
    EXPECT_EQ(Count_Kind::None, Read("countdown = 25m\n", {"--format", "%H"})->Settings.Count.Kind);
    EXPECT_FALSE(Read("countdown = 25m\nformat = %H\n"));
    EXPECT_EQ(2, error_.Line);
}

// The request a command line makes; nothing when it is refused, as it must be
// when said (the start of its one line) is not empty.
std::optional<Clock_Request> Taken_Unless_Refused(const std::vector<std::string>& words, const char* said) {
    // EXPECT is used throughout because gtest's ASSERT returns without a value and so can't stand
    // in a function that has one to return.
    Reading_Error error;
    std::optional<Clock_Request> clock = Read_Clock_Options(words, nullptr, "", error);
    if (*said) {
        EXPECT_FALSE(clock);
        EXPECT_EQ(0u, error.Text.find(said)) << error.Text;
        // Nothing is returned even if the words were wrongly taken: the failure is already
        // recorded, and the caller skips its checks of the placement.
        return std::nullopt;
    }
    EXPECT_TRUE(clock) << error.Text;
    // May still be empty after a failed expectation, so callers test it before use.
    return clock;
}

// --desk places a window of its own, alone; --clickable and --transparent need a
// window; --background is every mode's, and dotclock-snap's too.
TEST(DeskOptions, TheDeskIsABorderlessWindowAtTheTopRightAndExcludesOtherPlaces) {
    struct Case {
        std::vector<std::string> words;
        const char* said;  // the one line of a refused command line; empty: taken
        // Refused rows leave these at their defaults, as they are not compared there.
        int width = 0, height = 0;
        bool positioned = false, from_right = false, transparent = false;
    };
    // Size and offset are independent parts. "--desk=-10+20" keeps the default 640x200 and counts
    // x from the right edge, "--desk=300x100" gives a size and leaves the position open, and
    // "+0+0" counts from the left. Being transparent comes with --desk, while a plain window has
    // to ask for it.
    const Case cases[] = {
        {{"--desk"}, "", 640, 200, true, true, true},
        {{"--desk=300x100"}, "", 300, 100, false, false, true},
        {{"--desk=-10+20"}, "", 640, 200, true, true, true},
        {{"--desk=800x120+0+0", "--clickable", "--screen", "0"}, "", 800, 120, true, false, true},
        {{"-geometry", "400x300", "--transparent"}, "", 400, 300, false, false, true},
        {{"--window", "--clickable"}, "", 960, 540, false, false, false},
        {{"--desk", "--window"}, "--desk and --window exclude each other"},
        {{"-geometry", "10x10", "--desk"}, "--desk and -geometry exclude each other"},
        {{"--desk", "--root"}, "--desk and --root exclude each other"},
        {{"--desk", "--window-id", "0x2a"}, "--desk and --window-id exclude each other"},
        {{"--desk", "--screen", "all"}, "--screen all is for full screen"},
        {{"--desk", "--above"}, "--desk and --above exclude each other"},
        {{"--desk", "--no-fit"}, "--no-fit is for full screen"},
        {{"--desk=0x10"}, "--desk wants sizes from 1 to 16384, not '0x10'"},
        {{"--desk=big"}, "--desk wants WxH, +X+Y or WxH+X+Y"},
        {{"--clickable"}, "--clickable is for a desk clock or a window: add --desk, --window or -geometry"},
        {{"--transparent", "--root"}, "--transparent is for a desk clock or a window"},
        {{"--background", "navvy"}, "--background wants a colour name (green) or #rgb or #rrggbb in hex digits, not 'navvy'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front() + (c.words.size() > 1 ? " " + c.words[1] : ""));
        const std::optional<Clock_Request> clock = Taken_Unless_Refused(c.words, c.said);
        if (!clock) continue;
        const Placement& place = clock->Place;
        // The expectations below follow from the first word, so a taken row that is meant as a
        // desk clock has to begin with --desk.
        const bool desk = c.words.front().starts_with("--desk");
        EXPECT_EQ(Placement::Kind::Window, place.kind);
        EXPECT_EQ(desk, place.desk);
        EXPECT_EQ(desk, place.borderless);
        EXPECT_EQ(c.width, place.width);
        EXPECT_EQ(c.height, place.height);
        EXPECT_EQ(c.positioned, place.positioned);
        EXPECT_EQ(c.from_right, place.x_from_right);
        EXPECT_EQ(c.transparent, place.transparent);
        EXPECT_EQ(!desk, clock->Settings.Status);  // no key reaches a desk clock: no key help
        EXPECT_EQ(desk, clock->Settings.Readable);  // read at a glance: upright unless --calm
    }
    Reading_Error error;
    // --calm takes away the readable default that comes with a desk, without --no-readable being
    // typed.
    const auto calm = Read_Clock_Options({"--desk", "--calm"}, nullptr, "", error);
    ASSERT_TRUE(calm) << error.Text;
    EXPECT_TRUE(calm->Settings.Calm);
    EXPECT_FALSE(calm->Settings.Readable);
    const auto zoom = Read_Clock_Options({"--desk", "--no-readable"}, nullptr, "", error);
    ASSERT_TRUE(zoom) << error.Text;
    EXPECT_FALSE(zoom->Settings.Readable);
    // A background chooses no place, so the clock stays full screen.
    const auto background = Read_Clock_Options({"--background", "#203040"}, nullptr, "", error);
    ASSERT_TRUE(background) << error.Text;
    EXPECT_EQ(Placement::Kind::Full_Screen, background->Place.kind);
    EXPECT_EQ(Colour("#203040"), background->Settings.Background);
    // Without the option the background is black.
    EXPECT_EQ(Bgr(0, 0, 0), Read_Clock_Options({}, nullptr, "", error)->Settings.Background);
    std::string snap_error;
    const auto snap = Read_Snap_Options({"--background", "#203040"}, snap_error);
    ASSERT_TRUE(snap) << snap_error;
    EXPECT_EQ(Colour("#203040"), snap->Settings.Background);
}

// Geometry's numbers count by value, leading zeros or not, in sizes and offsets
// alike; --screen all covers every monitor and so excludes a foreign window and
// any other --screen; Qt's style-sheet option is none of ours to pass on.
TEST(PlaceOptions, OneRuleForNumbersAndScreenAllAlone) {
    struct Case {
        std::vector<std::string> words;
        const char* said;  // the one line of a refused command line; empty: taken
        // Offsets that are left out read as 0, so x can be compared in rows with a bare size too.
        int width = 0, x = 0;
    };
    // The limits apply to the value, not to the count of digits: a 23-digit 1 is a width of 1, and
    // 0016384 and 0032767 are the largest size and offset, while 32768 is refused behind its
    // zeros. Twenty nines don't fit in 64 bits and must be refused, not wrapped round to some
    // small number.
    const Case cases[] = {
        {{"--window=1x1+000001+0"}, "", 1, 1},
        {{"--window=00000000000000000000001x1"}, "", 1, 0},
        {{"--window=0016384x1+0032767+0"}, "", 16384, 32767},
        {{"--window=1x1+000000000000000000032768+0"}, "--window wants offsets from 0 to 32767"},
        {{"--window=1x1+99999999999999999999+0"}, "--window wants offsets from 0 to 32767"},
        {{"--window=99999999999999999999x1"}, "--window wants sizes from 1 to 16384"},
        {{"--window=000x1"}, "--window wants sizes from 1 to 16384"},
        {{"--screen", "all", "--root"}, "--screen all is for full screen: it excludes --root"},
        {{"--screen", "all", "--window-id", "0x2a"}, "--screen all is for full screen: it excludes --window-id"},
        {{"--screen", "all", "--screen", "0"}, "--screen all covers every monitor: it excludes another --screen"},
        {{"--screen", "1", "--screen", "all"}, "--screen all covers every monitor: it excludes another --screen"},
        {{"--screen", "all", "--screen", "all"}, "--screen all covers every monitor: it excludes another --screen"},
        {{"-stylesheet", "/dev/zero"}, "unknown option '-stylesheet'"},
    };
    for (const Case& c : cases) {
        // Several rows start with the same word, so the trace shows the whole command line.
        std::string words;
        for (const std::string& word : c.words) words += word + " ";
        SCOPED_TRACE(words);
        const std::optional<Clock_Request> clock = Taken_Unless_Refused(c.words, c.said);
        if (!clock) continue;
        EXPECT_EQ(c.width, clock->Place.width);
        EXPECT_EQ(c.x, clock->Place.x);
    }
    Reading_Error error;
    const auto two = Read_Clock_Options({"--screen", "1", "--screen", "0"}, nullptr, "", error);  // the last one counts
    ASSERT_TRUE(two) << error.Text;
    EXPECT_EQ("0", two->Place.screen);
}

TEST_F(SettingsFileTest, TheCommandLinesPlaceReplacesTheFilesDesk) {
    // The file's clickable goes with its desk. The width has to be the plain window's 960, which
    // shows that the 300 was not carried over.
    const std::optional<Clock_Request> request = Read("desk = 300x100\nclickable\n", {"--window"});
    ASSERT_TRUE(request) << error_.Text;
    EXPECT_FALSE(request->Place.desk);
    EXPECT_EQ(960, request->Place.width);
    // Asserted first, so that the next line can dereference the result of the same read.
    ASSERT_TRUE(Read("desk = 300x100\nclickable\n"));
    EXPECT_TRUE(Read("desk = 300x100\nclickable\n")->Place.clickable);
}

// --screen all is full screen on every monitor: the file's window gives way to it,
// while a screen of its own leaves the file's window standing.
TEST_F(SettingsFileTest, EveryScreenOnTheCommandLineReplacesTheFilesWindow) {
    // floor says how the clock looks, not where it is, so it must outlast the window that --screen
    // all displaces.
    const std::optional<Clock_Request> every = Read("window = 800x600\nfloor\n", {"--screen", "all"});
    ASSERT_TRUE(every) << error_.Text;
    EXPECT_EQ(Placement::Kind::Full_Screen, every->Place.kind);
    EXPECT_EQ(All_Screens, every->Place.screen);
    EXPECT_TRUE(every->Settings.Floor);
    // A single screen can be combined with a window, so the 800 from the file stays.
    const std::optional<Clock_Request> one = Read("window = 800x600\n", {"--screen", "1"});
    ASSERT_TRUE(one) << error_.Text;
    EXPECT_EQ(Placement::Kind::Window, one->Place.kind);
    EXPECT_EQ(800, one->Place.width);
}

TEST(OptionTable, EachNameIsOneOptionOfAProgram) {
    for (const Program program : {Program::Clock, Program::Snap}) {
        for (const Option& option : Option_Table()) {
            // An option that this program doesn't take is skipped, since a lookup for the program
            // is not meant to find it.
            if (!Takes(option, program)) continue;
            SCOPED_TRACE(std::string(option.Name));
            // Compares addresses, not names: if two entries of one program shared a name, the
            // lookup could return just one of them and the other would fail here. This relies on
            // Option_Table giving the same table at each call.
            EXPECT_EQ(&option, Find_Option(program, option.Name));
        }
    }
}

// Colours are read as Qt's colour parser reads them: its every name, in any case and
// with spaces, and #rgb to #rrrrggggbbbb; rrggbb without '#' too, as a shell keeps it.
TEST(Colours, NamesAndDigitsAreReadAsQtReadsThem) {
    QStringList ours;
    for (const Colour_Name& name : Colour_Names()) ours << QString::fromLatin1(name.Name.data(), name.Name.size());
    QStringList qts = QColor::colorNames();
    qts.removeAll("transparent");  // no colour for a sign
    // Compares the order as well as the names, so the table has to list its colours in the order
    // in which Qt returns them.
    EXPECT_EQ(qts, ours);
    // Leaves out the alpha channel, which a sign's colour doesn't have.
    const auto bgr = [](const QColor& colour) { return Bgr(colour.red(), colour.green(), colour.blue()); };
    for (const QString& name : qts) {
        // The space goes in after the third letter, so "navy" becomes "nav y" and a three-letter
        // name such as "red" gets one at its end.
        const QString upper = name.toUpper(), spaced = name.left(3) + " " + name.mid(3);
        for (const QString& typed : {name, upper, spaced}) {
            SCOPED_TRACE(typed.toStdString());
            ASSERT_TRUE(Colour_Of_Text(typed.toStdString()));
            // The wanted value comes from Qt itself at run time, so no second list of colour
            // values has to be kept here.
            EXPECT_EQ(bgr(QColor::fromString(typed)), *Colour_Of_Text(typed.toStdString()));
        }
    }
    // Covers 3, 6, 9 and 12 digits, that is one to four for each channel, in both cases of
    // letters. Rounding the longer forms to 8 bits has to agree with Qt's.
    for (const char* typed : {"#0f0", "#F0a", "#ffbf00", "#FFBF00", "#012345", "#123456789", "#fff000fff",
                              "#123456789abc", "#80ff8000ff80"}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(Colour_Of_Text(typed));
        EXPECT_EQ(bgr(QColor::fromString(typed)), *Colour_Of_Text(typed));
    }
    EXPECT_EQ(Bgr(255, 191, 0), Colour_Of_Text("ffbf00"));
    // Leaving out the '#' is allowed for six digits alone, so "fff" is refused. Eight digits are
    // refused too, although Qt reads them as a colour with alpha. "#+1ff00" has the right length
    // but holds a sign that a number parser might accept, and "#0f0 " shows that spaces are
    // forgiven in names, not in digits.
    for (const char* bad : {"", "#", "#ff", "#ffff", "#ff00000", "#ffffffff", "##ff0000", "#ff00zz", "#+1ff00",
                            "transparent", "redd", "red!", "fff", "light_blue", "#0f0 ", "0x00ff00",
                            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Colour_Of_Text(bad));
    }
}

// Every colour option takes --color beside --colour, in both programs and the settings file.
TEST_F(SettingsFileTest, EveryColourOptionTakesEitherSpellingAndEveryForm) {
    const int32_t green = Bgr(0, 255, 0);
    struct Case {
        std::vector<std::string> words;
        // A pointer to a member: the row picks the field its option must set, and one line of the
        // loop checks it for all three colours.
        int32_t Clock_Settings::*colour;
        int32_t want;
    };
    // The names are Qt's, so lime is the full green of 255 and green the darker 128. In the short
    // form a digit is doubled: #fb0 is ff bb 00, or 255, 187, 0.
    const Case cases[] = {
        {{"--colour", "lime"}, &Clock_Settings::Colour, green},
        {{"--color", "#0f0"}, &Clock_Settings::Colour, green},
        {{"--color=Lime"}, &Clock_Settings::Colour, green},
        {{"--colour", "green"}, &Clock_Settings::Colour, Bgr(0, 128, 0)},
        {{"--alert-color", "orange"}, &Clock_Settings::Alert_Colour, Bgr(255, 165, 0)},
        {{"--alert-colour", "#fb0"}, &Clock_Settings::Alert_Colour, Bgr(255, 187, 0)},
        {{"--background", "navy"}, &Clock_Settings::Background, Bgr(0, 0, 128)},
        {{"--background", "#123"}, &Clock_Settings::Background, Bgr(0x11, 0x22, 0x33)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front());
        Reading_Error error;
        const std::optional<Clock_Request> clock = Read_Clock_Options(c.words, nullptr, "", error);
        ASSERT_TRUE(clock) << error.Text;
        EXPECT_EQ(c.want, clock->Settings.*c.colour);
        std::string snap_error;
        const std::optional<Snap_Request> snap = Read_Snap_Options(c.words, snap_error);
        ASSERT_TRUE(snap) << snap_error;
        // The same member pointer works here because snap's settings have the clock's type.
        EXPECT_EQ(c.want, snap->Settings.*c.colour);
    }
    const std::optional<Clock_Request> file = Read("color = lime\nalert-color = #00f\n");
    ASSERT_TRUE(file) << error_.Text;
    EXPECT_EQ(green, file->Settings.Colour);
    EXPECT_EQ(Bgr(0, 0, 255), file->Settings.Alert_Colour);
    // The command line's spelling replaces the file's other one.
    EXPECT_EQ(Bgr(255, 0, 0), Read("color = lime\n", {"--colour", "red"})->Settings.Colour);
    Reading_Error error;
    EXPECT_FALSE(Read_Clock_Options({"--color", "bogus"}, nullptr, "", error));
    // The message repeats the spelling that was typed, --color, not the other one.
    EXPECT_EQ("--color wants a colour name (green) or #rgb or #rrggbb in hex digits, not 'bogus'", error.Text);
}

// A screensaver is the clock people read, readable and steady, unless told otherwise;
// anywhere else those are asked for.
TEST(ScreensaverDefaults, AScreensaverIsReadableAndSteadyUnlessToldOtherwise) {
    struct Case {
        std::vector<std::string> words;
        // What the reader gets for XSCREENSAVER_WINDOW, handed over as an argument so that the
        // test need not change the environment; nullptr when there is none.
        const char* screensaver_window;
        bool readable, steady;
        const char* said = "";
    };
    // A window handed over by the screensaver counts like --root, even with no words at all. The
    // two settings are independent: --no-readable leaves steady on, and the reverse. Both sides of
    // one pair on the same command line are a clash, not a case of the last one winning.
    const Case cases[] = {
        {{"--root"}, nullptr, true, true},
        {{"--window-id", "0x2a"}, nullptr, true, true},
        {{}, "0x2a", true, true},
        {{"--root", "--no-readable"}, nullptr, false, true},
        {{"--root", "--no-steady"}, nullptr, true, false},
        {{"--root", "--no-readable", "--no-steady", "--floor"}, "0x2a", false, false},
        {{}, nullptr, false, false},
        {{"--window"}, nullptr, false, false},
        {{"--readable", "--steady"}, nullptr, true, true},
        {{"--no-readable", "--no-steady"}, nullptr, false, false},
        {{"--readable", "--no-readable"}, nullptr, false, false, "--readable and --no-readable exclude each other"},
        {{"--root", "--no-steady", "--steady"}, nullptr, false, false, "--steady and --no-steady exclude each other"},
    };
    for (const Case& c : cases) {
        // front() must not be called on an empty list of words, so rows without words get a fixed
        // label.
        SCOPED_TRACE(c.words.empty() ? "XSCREENSAVER_WINDOW" : c.words.front() + " ...");
        Reading_Error error;
        const std::optional<Clock_Request> clock = Read_Clock_Options(c.words, c.screensaver_window, "", error);
        if (*c.said) {
            EXPECT_FALSE(clock);
            // Here the whole message has to match, not just its beginning.
            EXPECT_EQ(c.said, error.Text);
            continue;
        }
        ASSERT_TRUE(clock) << error.Text;
        EXPECT_EQ(c.readable, clock->Settings.Readable);
        EXPECT_EQ(c.steady, clock->Settings.Steady);
    }
}

TEST_F(SettingsFileTest, TheCommandLineTurnsOffWhatTheFileTurnsOnAndInstallingStandsAlone) {
    // --no-readable has to beat two things at once, the file's readable and the default that
    // --root brings.
    const std::optional<Clock_Request> request = Read("readable\nsteady\n", {"--root", "--no-readable"});
    ASSERT_TRUE(request) << error_.Text;
    EXPECT_FALSE(request->Settings.Readable);
    EXPECT_TRUE(request->Settings.Steady);
    // The rule that installing stands alone concerns the words typed; options in the settings file
    // don't break it.
    const std::optional<Clock_Request> install = Read("readable\nfloor\n", {"--install-screensaver"});
    ASSERT_TRUE(install) << error_.Text;
    EXPECT_TRUE(install->Install_Screensaver);
    EXPECT_FALSE(Read("", {"--install-screensaver", "--root"}));
    EXPECT_EQ("--install-screensaver takes no other option, not --root", error_.Text);
    // As a line of the file it would start an installation at each run, so it is refused there
    // like help and version.
    EXPECT_FALSE(Read("install-screensaver\n"));
    EXPECT_EQ("'install-screensaver' is for the command line, not a settings file", error_.Text);
}

}  // namespace
