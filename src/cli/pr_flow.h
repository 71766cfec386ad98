#pragma once
// The pull-request workflow beyond reading and editing: checking out, reviewing the diff, merging.
#include "cli/context.h"
#include "cmd/command.h"

namespace vorl::cli {

void addPRCheckoutCommand(cmd::Command& pr, const Session& session);
void addPRDiffCommand(cmd::Command& pr, const Session& session);
void addPRMergeCommand(cmd::Command& pr, const Session& session);

inline void addPRFlowCommands(cmd::Command& pr, const Session& session) {
  addPRCheckoutCommand(pr, session);
  addPRDiffCommand(pr, session);
  addPRMergeCommand(pr, session);
}

}  // namespace vorl::cli
