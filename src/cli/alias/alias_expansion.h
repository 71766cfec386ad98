#pragma once
// Aliases on the command line: `vorl NAME ARGS...` becomes the alias's words followed by ARGS,
// before the tree parses anything. No shell is started: the expansion is split into words as
// a shell would split it, and $1, $2... take the positional arguments in their place.
#include <string>
#include <vector>

#include "cmd/command.h"

namespace vorl::cli {

/// The words alias `name` stands for with `args`: the expansion's words with each $N replaced
/// by the N-th argument, then the arguments that no placeholder took, in order. Throws
/// "alias NAME: ..." for an expansion that does not split or a placeholder without argument.
std::vector<std::string> expandAlias(const std::string& name, const std::string& expansion,
                                     const std::vector<std::string>& args);

/// Refuses a name that is no alias name or that is the name of a command of `root`.
void checkAliasName(const cmd::Command& root, const std::string& name);
/// Refuses an expansion that does not split or does not start with a command of `root`.
void checkExpansion(const cmd::Command& root, const std::string& expansion);

/// The command line `words` (without the program name) with its alias expanded: the first word,
/// or the one after a completion request's "__complete", when it names no command but an
/// alias. Adds the aliases to `root`, listed under "Aliases", when its help or the completion
/// of the first word may show them.
std::vector<std::string> applyAliases(cmd::Command& root, const std::vector<std::string>& words);

}  // namespace vorl::cli
