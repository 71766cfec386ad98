#pragma once
// The entry point's pieces: argument rewriting by invocation name and running the tree.
#include <memory>
#include <string>
#include <vector>

#include "cmd/command.h"

namespace vorl::cli {

/// Rewrites the argument vector for the names "issues" and "prs" (and their git- forms).
std::vector<std::string> dispatchArgs(const std::vector<std::string>& args);

/// The whole command tree with the global flags.
std::unique_ptr<cmd::Command> newRootCommand();

/// The version line: invocation name, version, executable path.
std::string versionLine();

/// Runs the tree over processState().args; returns the exit status.
int Execute();

// One registration routine per command family.
void addVersionCommand(cmd::Command& root);
void addManCommand(cmd::Command& root);
void addRemoteCommand(cmd::Command& root);
void addIssueCommands(cmd::Command& root);
void addPRCommands(cmd::Command& root);
void addLabelCommands(cmd::Command& root);
void addMilestoneCommands(cmd::Command& root);
void addInstanceCommands(cmd::Command& root);

}  // namespace vorl::cli
