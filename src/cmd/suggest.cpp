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
    if (base::editDistance(word, name) <= kMaxSuggestionDistance || name.rfind(word, 0) == 0) {
      names.push_back(name);
    }
  }
  return names;
}

std::string unknownCommandMessage(const Command& cmd, const std::string& word) {
  std::string message =
      "unknown command " + base::quote(word) + " for " + base::quote(cmd.commandPath());
  if (const auto names = suggestionsFor(cmd, word); !names.empty()) {
    message += "\n\nDid you mean this?\n";
    for (const auto& name : names) message += "\t" + name + "\n";
  }
  return message + "\nRun '" + cmd.commandPath() + " --help' for usage.";
}

}  // namespace vorl::cmd
