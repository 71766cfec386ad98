#pragma once
// Building the command tree from the families' tables.
#include <vector>

#include "cli/core/command_decl.h"

namespace vorl::cli {

/// Adds every entry of `tables` under `root`, each under the group its path names: parents
/// before their children, whatever the order of the tables and of their entries. A path that
/// names no group is a programming error (base::Error).
void addCommands(cmd::Command& root, const Session& session, const std::vector<CommandTable>& tables);

}  // namespace vorl::cli
