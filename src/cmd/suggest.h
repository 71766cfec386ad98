#pragma once
// The unknown-command message with its "Did you mean this?" suggestions.
#include <string>
#include <vector>

namespace vorl::cmd {

class Command;

/// Visible sub-command names of `cmd` within two edits of `word` or starting with it, by name.
std::vector<std::string> suggestionsFor(const Command& cmd, const std::string& word);

/// `message`, then "Did you mean this?" and the sub-commands of `cmd` near `word`, if any.
std::string withSuggestions(const Command& cmd, const std::string& word, std::string message);

/// `unknown command "word" for "path"`, the suggestions, and where to find usage.
std::string unknownCommandMessage(const Command& cmd, const std::string& word);

}  // namespace vorl::cmd
