/*
 * Builds the error text for a mistyped sub-command. Each function wraps the one before it: close
 * names are collected, appended to a message, then followed by the usage hint.
 */
#include "cmd/suggest.h"

#include "base/edit_distance.h"
#include "base/quote.h"
#include "cmd/command.h"

namespace vorl::cmd {

namespace {
constexpr std::size_t kMaxSuggestionDistance = 2;
}

std::vector<std::string> suggestionsFor(const Command& cmd, const std::string& word) {
  std::vector<std::string> names;
  for (const Command* child : cmd.visibleCommands()) {
    const std::string name = child->name();
    // The prefix test catches abbreviations that the distance misses: "comp" is six edits from
    // "completion" but starts it. An empty word is a prefix of every name.
    if (base::editDistance(word, name) <= kMaxSuggestionDistance || name.rfind(word, 0) == 0) {
      names.push_back(name);
    }
  }
  return names;
}

std::string withSuggestions(const Command& cmd, const std::string& word, std::string message) {
  // With no close name the message is returned unchanged, which the caller below detects by the
  // absence of a newline.
  if (const auto names = suggestionsFor(cmd, word); !names.empty()) {
    message += "\n\nDid you mean this?";
    for (const auto& name : names) message += "\n\t" + name;
  }
  return message;
}

std::string unknownCommandMessage(const Command& cmd, const std::string& word) {
  const std::string message =
      withSuggestions(cmd, word, "unknown command " + base::quote(word) + " for " + base::quote(cmd.commandPath()));
  // A blank line parts the suggestions from the hint.
  const bool suggested = message.find('\n') != std::string::npos;
  return message + (suggested ? "\n\n" : "\n") + "Run '" + cmd.commandPath() + " --help' for usage.";
}

}  // namespace vorl::cmd
