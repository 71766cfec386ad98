#pragma once
// Registration routines of the units that add commands under the `issue` and `pr` groups.
#include "cli/context.h"
#include "cmd/command.h"

namespace vorl::cli {

/// `issue comment` and its create, list, edit and delete; `issue close`.
void addIssueCommentCommands(cmd::Command& issue, const Session& session);
/// `issue deadline`.
void addIssueDeadlineCommand(cmd::Command& issue, const Session& session);
/// `issue delete`.
void addIssueDeleteCommand(cmd::Command& issue, const Session& session);
/// `issue label` and its add, remove, set and clear.
void addIssueLabelCommands(cmd::Command& issue, const Session& session);
/// `issue pinned`, `issue pin`, `issue unpin`.
void addIssuePinCommands(cmd::Command& issue, const Session& session);
/// `pr edit` and `pr close`.
void addPREditCommands(cmd::Command& pr, const Session& session);

}  // namespace vorl::cli
