// Command-line words read the one way by both programs: -name, --name, either
// with =value, and the messages about them in the one voice.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A word that is an option: its name without the dashes, a value given after
// '=', and the word as typed up to the '=' (for messages).
struct Option_Word {
    std::string Name;
    std::optional<std::string> Value;
    std::string Typed;
};

// The option a word is, or nothing for a plain argument ("-" and "--" too).
std::optional<Option_Word> Read_Option_Word(std::string_view word);

// Whether any word asks for the usage (-h, -help, --help): that wins over every
// other word, good or bad.
bool Asks_For_Help(const std::vector<std::string>& words);
// The same for the version (-v, -version, --version).
bool Asks_For_Version(const std::vector<std::string>& words);

// "unknown option '--bogus'", "option --keys needs a value", "option --fit takes
// no value", "unexpected argument 'x'".
std::string Unknown_Option(const Option_Word& option);
std::string Missing_Value(const Option_Word& option);
std::string Needless_Value(const Option_Word& option);
std::string Unexpected_Argument(std::string_view word);
