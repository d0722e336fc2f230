// dotclock added to the display modes of ~/.xscreensaver, on sample files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "settings/saver_list.h"

namespace {

namespace fs = std::filesystem;

// xscreensaver's own way of writing the list, and the line that is added to it.
constexpr const char* Added_Line = "\t\t\t\tdotclock --root\t\t\t\t    \\n";
// Entries end in the two characters \n, and a backslash before the real line end carries the list
// on to the next line. The xdaliclock entry lacks that backslash, so it closes the list, and the
// blank line and pointerPollTime lie outside it.
const std::string Written =
    "# XScreenSaver Preferences File\n"
    "mode:\t\trandom\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
    "  GL: \t\t\t\tsuperquadrics -root\t\t\t    \\n\\\n"
    "-\t\t\t\tnoseguy -root\t\t\t\t    \\n\\\n"
    "  \"XDaliClock\" \t\txdaliclock -root -builtin3\t    \\n\n"
    "\n"
    "pointerPollTime:\t0:00:05\n";

TEST(SaverList, DotclockIsAddedOnceAsALineOfItsOwnAndEveryOtherLineKept) {
    struct Case {
        const char* what;
        std::string before;
        // Listed and No_List both mean that the text is left as it was, so rows with them carry an
        // empty after that is not compared.
        Saver_List_Edit edit;
        std::string after;  // for Added
    };
    // The text ends in the characters \n without a line end. A row appends a backslash and a line
    // end where more entries follow, or a bare line end where dotclock's line is the last of the
    // list.
    const std::string added = std::string(Added_Line);
    // The new line goes in front of the first entry that has a line of its own. An entry on the
    // resource's own line stays first: "programs: maze -root" gains " \n\" so that the list
    // continues, and dotclock follows as its last line. With CR LF text the added line ends in CR
    // LF too.
    const Case cases[] = {
        {"xscreensaver's own file", Written, Saver_List_Edit::Added,
         "# XScreenSaver Preferences File\nmode:\t\trandom\nprograms:\t\t\t\t\t\t\t\t      \\\n" + added + "\\\n" +
             Written.substr(Written.find("\t\t\t\tmaze"))},
        {"an entry on the resource's first line", "programs: maze -root \\n\\\n  qix -root \\n\ntimeout: 0:10:00\n",
         Saver_List_Edit::Added, "programs: maze -root \\n\\\n" + added + "\\\n  qix -root \\n\ntimeout: 0:10:00\n"},
        {"the one entry on that line, without \\n", "programs: maze -root\nlock: False\n", Saver_List_Edit::Added,
         "programs: maze -root \\n\\\n" + added + "\nlock: False\n"},
        {"an empty list", "programs:\nlock: False\n", Saver_List_Edit::Added, "programs:\t\\\n" + added + "\nlock: False\n"},
        {"lines ending in CR LF", "programs:\t\\\r\n  maze -root \\n\r\n", Saver_List_Edit::Added,
         "programs:\t\\\r\n" + added + "\\\r\n  maze -root \\n\r\n"},
        {"the resource named with '*', the file's last line", "*programs: \\\n  maze -root \\n", Saver_List_Edit::Added,
         "*programs: \\\n" + added + "\\\n  maze -root \\n"},
        {"listed", "programs:\t\\\n  maze -root \\n\\\n  dotclock --root --floor \\n\n", Saver_List_Edit::Listed, ""},
        {"listed by its path, switched off", "programs: \\\n-  \"Dots\" /usr/bin/dotclock --root \\n\n",
         Saver_List_Edit::Listed, ""},
        {"listed with a visual", "programs: \\\n  GL: dotclock --root \\n\n", Saver_List_Edit::Listed, ""},
        {"listed on the first line", "programs: dotclock --root\n", Saver_List_Edit::Listed, ""},
        {"no list", "mode: random\n! programs: dotclock\n", Saver_List_Edit::No_List, ""},
        {"only a longer resource's name", "programsTimeout: 5\n", Saver_List_Edit::No_List, ""},
        {"programs: inside another resource's lines", "textLiteral: a \\\nprograms: b\n", Saver_List_Edit::No_List, ""},
        {"an empty file", "", Saver_List_Edit::No_List, ""},
        {"dotclock named only in an argument", "programs: \\\n  xclock -root -title dotclock \\n\n",
         Saver_List_Edit::Added, "programs: \\\n" + added + "\\\n  xclock -root -title dotclock \\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The edit works in place, so it gets a copy and the row's own text stays for the
        // comparison.
        std::string text = c.before;
        EXPECT_EQ(c.edit, Add_To_Saver_List(text));
        EXPECT_EQ(c.edit == Saver_List_Edit::Added ? c.after : c.before, text);
        if (c.edit != Saver_List_Edit::Added) continue;
        // Added, it is listed: a second run changes nothing.
        const std::string once = text;
        // This run has to recognise the very line that the first one wrote, tabs and trailing \n
        // included.
        EXPECT_EQ(Saver_List_Edit::Listed, Add_To_Saver_List(text));
        EXPECT_EQ(once, text);
    }
}

// Gives each test an empty home folder of its own, so the real ~/.xscreensaver is not touched.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the six X's, which is why it needs a writable string.
        // If it fails, home_ stays empty and TearDown has nothing to remove.
        std::string pattern = (fs::temp_directory_path() / "saver_list_test.XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        home_ = pattern;
    }
    void TearDown() override { fs::remove_all(home_); }
    // Reads in binary so that comparisons are byte for byte. A path that can't be opened gives an
    // empty string.
    std::string Text(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    fs::path home_;
    // Install_Screensaver leaves its message for the user here, on success as well as on failure.
    std::string line_;
};

TEST_F(InstallTest, TwiceAddsOneLineKeepsTheOldFileAndChangesNothingMore) {
    const fs::path file = home_ / ".xscreensaver";
    // The stream is a temporary: it is closed at the end of this statement, so the text is on disk
    // before the install reads it.
    std::ofstream(file, std::ios::binary) << Written;
    // Owner-only access is narrower than a usual umask gives, so a rewritten file that lost its
    // mode would show up below.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(0, Install_Screensaver(home_.string(), line_)) << line_;
    EXPECT_NE(std::string::npos, line_.find("added dotclock")) << line_;
    const std::string once = Text(file);
    // The 2 counts the backslash and the line end that join the added line to the entry after it.
    EXPECT_EQ(Written.size() + std::string(Added_Line).size() + 2, once.size());
    EXPECT_NE(std::string::npos, once.find(Added_Line));
    EXPECT_EQ(Written, Text(home_ / ".xscreensaver.bak"));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write, fs::status(file).permissions());
    ASSERT_EQ(0, Install_Screensaver(home_.string(), line_)) << line_;
    EXPECT_NE(std::string::npos, line_.find("already")) << line_;
    EXPECT_EQ(once, Text(file));
    // The backup must still hold the text from before the first run; a second run that copied
    // again would replace it with the edited list.
    EXPECT_EQ(Written, Text(home_ / ".xscreensaver.bak"));
    // The two entries are .xscreensaver and its .bak; a leftover temporary file would make three.
    EXPECT_EQ(2, std::distance(fs::directory_iterator(home_), fs::directory_iterator()));  // nothing left beside
}

TEST_F(InstallTest, WithoutAFileOrAListNothingIsWrittenAndOneLineSaysWhatToDo) {
    EXPECT_EQ(1, Install_Screensaver(home_.string(), line_));
    EXPECT_NE(std::string::npos, line_.find("open xscreensaver's settings")) << line_;
    EXPECT_EQ(std::string::npos, line_.find('\n'));
    EXPECT_TRUE(fs::is_empty(home_));
    // Now the file exists but has no programs resource: the same advice is expected, and neither
    // an edit nor a backup.
    std::ofstream(home_ / ".xscreensaver", std::ios::binary) << "mode: random\n";
    EXPECT_EQ(1, Install_Screensaver(home_.string(), line_));
    EXPECT_NE(std::string::npos, line_.find("open xscreensaver's settings")) << line_;
    EXPECT_EQ("mode: random\n", Text(home_ / ".xscreensaver"));
    EXPECT_FALSE(fs::exists(home_ / ".xscreensaver.bak"));
    fs::remove(home_ / ".xscreensaver");
    // A folder under the file's name gets a message of its own instead of the advice to open the
    // settings.
    fs::create_directory(home_ / ".xscreensaver");
    EXPECT_EQ(1, Install_Screensaver(home_.string(), line_));
    EXPECT_NE(std::string::npos, line_.find("is not xscreensaver's settings file")) << line_;
    // An empty or a relative home is refused as well; here the result alone is checked, not its
    // message.
    EXPECT_EQ(1, Install_Screensaver("", line_));
    EXPECT_EQ(1, Install_Screensaver("relative", line_));
}

TEST_F(InstallTest, ALinkedFileStaysALinkAndItsFileIsEdited) {
    fs::create_directory(home_ / "dotfiles");
    std::ofstream(home_ / "dotfiles" / "xscreensaver", std::ios::binary) << Written;
    // The link's target is relative and so is resolved from home_, the folder that holds the link.
    fs::create_symlink("dotfiles/xscreensaver", home_ / ".xscreensaver");
    ASSERT_EQ(0, Install_Screensaver(home_.string(), line_)) << line_;
    EXPECT_TRUE(fs::is_symlink(home_ / ".xscreensaver"));
    EXPECT_NE(std::string::npos, Text(home_ / "dotfiles" / "xscreensaver").find(Added_Line));
    // The backup lies beside the real file and takes its name, not the link's.
    EXPECT_EQ(Written, Text(home_ / "dotfiles" / "xscreensaver.bak"));
}

}  // namespace
