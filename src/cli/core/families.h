#pragma once
// The one list of command families: each family's table function, declared here for the family
// that defines it and called in this order by the tree's root (root.cpp).
#include "cli/core/command_decl.h"

/// Calls `F(name)` for every family, whose table is `nameCommands()`.
#define VORL_COMMAND_FAMILIES(F)                                                                           \
  F(version) F(man) F(remote) F(issue) F(issueComment) F(issueClose) F(issueCreate) F(issueEdit)          \
  F(issueDeadline) F(issueDelete) F(issueLabel) F(issuePin) F(issueReaction) F(issueStopwatch) F(issueTime) \
  F(issueSearch) F(pr) F(prCreate) F(prEdit) F(prClose) F(prCheckout) F(prDiff) F(prMerge) F(label)       \
  F(milestone) F(login) F(workflow) F(browse) F(api) F(release) F(notification) F(prReview) F(prChecks)   \
  F(run) F(workflowDispatch) F(secret) F(variable) F(repo) F(repoSync) F(issueDevelop) F(alias) F(status)        \
  F(search) F(completion)

namespace vorl::cli {

#define VORL_DECLARE_FAMILY(name) CommandTable name##Commands();
VORL_COMMAND_FAMILIES(VORL_DECLARE_FAMILY)
#undef VORL_DECLARE_FAMILY

}  // namespace vorl::cli
