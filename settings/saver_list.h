// dotclock put into the list of display modes xscreensaver keeps in ~/.xscreensaver
// (its "programs:" resource), every other line of the file left as it was.
#pragma once

#include <string>

enum class Saver_List_Edit : unsigned char {
    Added,        // the list names dotclock now
    Listed,       // it did already (perhaps switched off with '-'): nothing to change
    No_List,      // the file holds no programs: resource to add it to
};

// The file's text with dotclock added as the list's first entry, or as it was.
Saver_List_Edit Add_To_Saver_List(std::string& text);

// Adds dotclock to ~/.xscreensaver under home: the new text written to a file beside
// it and renamed into place, the old one kept as ~/.xscreensaver.bak. Returns the
// exit status, 0 when the list names dotclock; line is what to tell the user.
int Install_Screensaver(const std::string& home, std::string& line);
