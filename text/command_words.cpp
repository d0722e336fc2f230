// Command-line words, read the one way by both programs.
#include "text/command_words.h"

#include <algorithm>

#include "text/printable.h"

// Splits a word into its dashes, name and optional value, and builds on that split the two tests
// for help and version. Both tests share Asks_For, which looks at words without regard to their
// place, so a -h standing where another option's value belongs still asks for help. The messages
// show words through Printable, and those about an option leave out what followed the '='.
std::optional<Option_Word> Read_Option_Word(std::string_view word) {
    const size_t dashes = word.starts_with("--") ? 2 : word.starts_with("-") ? 1 : 0;
    if (dashes == 0 || word.size() == dashes) return std::nullopt;
    const size_t equals = word.find('=');
    Option_Word option;
    // Without '=' the whole word is taken. "--png=" gives an empty Value, which differs from none.
    option.Typed = std::string(word.substr(0, equals));
    option.Name = option.Typed.substr(dashes);
    if (equals != std::string_view::npos) option.Value = std::string(word.substr(equals + 1));
    return option;
}

namespace {

bool Asks_For(const std::vector<std::string>& words, std::string_view letter, std::string_view name) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& word) {
        const auto option = Read_Option_Word(word);
        // The letter is compared with its single dash, the name after one dash or two, so --h does
        // not ask.
        return option && !option->Value && (option->Typed == std::string("-").append(letter) || option->Name == name);
    });
}

}  // namespace

bool Asks_For_Help(const std::vector<std::string>& words) { return Asks_For(words, "h", "help"); }

bool Asks_For_Version(const std::vector<std::string>& words) { return Asks_For(words, "v", "version"); }

std::string Unknown_Option(const Option_Word& option) { return "unknown option '" + Printable(option.Typed) + "'"; }

std::string Missing_Value(const Option_Word& option) { return "option " + Printable(option.Typed) + " needs a value"; }

std::string Needless_Value(const Option_Word& option) { return "option " + Printable(option.Typed) + " takes no value"; }

std::string Unexpected_Argument(std::string_view word) { return "unexpected argument '" + Printable(word) + "'"; }
