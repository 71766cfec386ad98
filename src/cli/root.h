#pragma once
// The entry point's pieces: argument rewriting by invocation name and running the tree.
#include <memory>
#include <string>
#include <vector>

#include "cli/core/context.h"
#include "cli/core/command_decl.h"
#include "cmd/command.h"

namespace vorl::cli {

/// Rewrites the argument vector for the names "issues" and "prs" (and their git- forms).
std::vector<std::string> dispatchArgs(const std::vector<std::string>& args);

/// The whole command tree with the global flags bound to session.global; `session` must
/// outlive the tree.
std::unique_ptr<cmd::Command> newRootCommand(Session& session);

/// Whether any argument after the program name is "__complete" or "__completeNoDesc": the run
/// answers a shell's completion request, whose script shows descriptions in colour.
bool asksCompletion(const std::vector<std::string>& args);

/// Runs the tree over processState().args; returns the exit status.
int execute();

/// Every family's table.
std::vector<CommandTable> commandTables();

}  // namespace vorl::cli
