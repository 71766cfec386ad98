#pragma once
// What --json and --jq do for a command.
#include <optional>
#include <string>

namespace vorl::cli {

/// Every command declares its rule; the tree refuses to build with an undeclared one.
enum class JsonRule {
  Undeclared,
  ServerAnswer,  ///< --json prints the server's answer to the command's request; --jq filters it
  Always,        ///< the command prints JSON without --json, so --jq works alone
  None,          ///< --json has no effect and --jq is refused: the command prints no JSON
};

/// "--jq filters JSON output: ..." for a run whose rule lets no --jq through, else nothing.
/// `commandPath` names the command without the program ("label create").
std::optional<std::string> jqRefusal(JsonRule rule, bool json, bool jq, const std::string& commandPath);

}  // namespace vorl::cli
