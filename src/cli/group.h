#pragma once
// Registration shapes the command families share: groups that double as the short form of
// their `show`, list commands with a top-level twin, and one-argument commands.
#include <functional>
#include <string>

#include "cmd/command.h"

namespace vorl::cli {

/// A handler taking the command and its single positional argument.
using ArgumentHandler = std::function<void(cmd::Command&, const std::string&)>;

/// With exactly one argument runs `show` with it; without arguments prints the help.
cmd::Handler showOrHelp(ArgumentHandler show);

/// Runs `run` with the one positional argument that the command's rule guarantees.
cmd::Handler withArgument(ArgumentHandler run);

/// Adds `list` under `group` and its twin `twinName` under the root ("List x (alias for
/// 'group list')"): one handler, and the flags `defineFlags` gives each (none when empty).
void addListWithTwin(cmd::Command& group, const std::string& listShort, const std::string& twinName,
                     std::function<void(cmd::Command&)> run, const std::function<void(cmd::Command&)>& defineFlags);

}  // namespace vorl::cli
