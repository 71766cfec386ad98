#pragma once
// The entry point's pieces: argument rewriting by invocation name and running the tree.
#include <memory>
#include <string>
#include <vector>

#include "cli/context.h"
#include "cli/command_decl.h"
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

/// The version line: invocation name, version, executable path.
std::string versionLine();

/// Runs the tree over processState().args; returns the exit status.
int Execute();

// The command tables, one per family.
CommandTable versionCommands();
CommandTable manCommands();
CommandTable remoteCommands();
CommandTable issueCommands();
CommandTable issueCommentCommands();
CommandTable issueCreateCommands();
CommandTable issueEditCommands();
CommandTable issueDeadlineCommands();
CommandTable issueDeleteCommands();
CommandTable issueLabelCommands();
CommandTable issuePinCommands();
CommandTable issueReactionCommands();
CommandTable issueStopwatchCommands();
CommandTable issueTimeCommands();
CommandTable issueSearchCommands();
CommandTable prCommands();
CommandTable prCreateCommands();
CommandTable prEditCommands();
CommandTable prCheckoutCommands();
CommandTable prDiffCommands();
CommandTable prMergeCommands();
CommandTable prReviewCommands();
CommandTable prChecksCommands();
CommandTable labelCommands();
CommandTable milestoneCommands();
CommandTable instanceCommands();
CommandTable workflowCommands();
CommandTable actionsCommands();
CommandTable secretCommands();
CommandTable variableCommands();
CommandTable browseCommands();
CommandTable apiCommands();
CommandTable repoCommands();
CommandTable releaseCommands();
CommandTable notificationCommands();
CommandTable statusCommands();
CommandTable searchCommands();

/// Every family's table.
std::vector<CommandTable> commandTables();

}  // namespace vorl::cli
