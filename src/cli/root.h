#pragma once
// The entry point's pieces: argument rewriting by invocation name and running the tree.
#include <memory>
#include <string>
#include <vector>

#include "cli/context.h"
#include "cmd/command.h"

namespace vorl::cli {

/// Rewrites the argument vector for the names "issues" and "prs" (and their git- forms).
std::vector<std::string> dispatchArgs(const std::vector<std::string>& args);

/// The whole command tree with the global flags bound to session.global; `session` must
/// outlive the tree.
std::unique_ptr<cmd::Command> newRootCommand(Session& session);

/// The version line: invocation name, version, executable path.
std::string versionLine();

/// Runs the tree over processState().args; returns the exit status.
int Execute();

// One registration routine per command family.
void addVersionCommand(cmd::Command& root, const Session& session);
void addManCommand(cmd::Command& root, const Session& session);
void addRemoteCommand(cmd::Command& root, const Session& session);
void addIssueCommands(cmd::Command& root, const Session& session);
// Families under `issue`, added after it.
void addIssueReactionCommands(cmd::Command& root, const Session& session);
void addIssueStopwatchCommands(cmd::Command& root, const Session& session);
void addIssueTimeCommands(cmd::Command& root, const Session& session);
void addIssueSearchCommand(cmd::Command& root, const Session& session);
void addPRCommands(cmd::Command& root, const Session& session);
void addLabelCommands(cmd::Command& root, const Session& session);
void addBrowseCommand(cmd::Command& root, const Session& session);
void addMilestoneCommands(cmd::Command& root, const Session& session);
void addInstanceCommands(cmd::Command& root, const Session& session);
void addWorkflowCommands(cmd::Command& root, const Session& session);
void addApiCommand(cmd::Command& root, const Session& session);

}  // namespace vorl::cli
