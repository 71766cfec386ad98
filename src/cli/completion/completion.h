#pragma once
// The completion providers of the command families: candidates for arguments and flag values,
// read from the forge where they must be. A provider that fails offers nothing and answers
// "error"; nothing reaches the terminal but the --debug lines of the request core.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"
#include "cli/core/context.h"
#include "cli/core/command_decl.h"
#include "cmd/completion.h"

namespace vorl::cli {

// Wrappers and fixed lists.

/// Offers exactly `values`, in that order and unfiltered, without file completion.
cmd::CompletionFunc completeEnum(std::vector<std::string> values);
/// Completes the last element of a comma-separated list with `inner`: values already in the
/// list are left out, each candidate carries the list so far, and no space follows.
cmd::CompletionFunc commaList(cmd::CompletionFunc inner);
/// `inner` while no argument is given; afterwards nothing, without file completion.
cmd::CompletionFunc firstArgOnly(cmd::CompletionFunc inner);

// Repository-bound providers: each builds the repository's client when asked.

/// Label names.
cmd::CompletionFunc completeLabels(const Session& session);
/// Titles of open milestones.
cmd::CompletionFunc completeMilestones(const Session& session);
/// Titles of milestones of every state; nothing once an argument is given.
cmd::CompletionFunc completeMilestonesAll(const Session& session);
/// Assignable logins, with the full name as description when there is one.
cmd::CompletionFunc completeAssignees(const Session& session);
/// Issues of every state, open ones first; nothing once an argument is given.
cmd::CompletionFunc completeIssues(const Session& session);
/// Open issues; nothing once an argument is given.
cmd::CompletionFunc completeOpenIssues(const Session& session);
/// Closed issues; nothing once an argument is given.
cmd::CompletionFunc completeClosedIssues(const Session& session);
/// Pull requests of every state, open ones first; nothing once an argument is given.
cmd::CompletionFunc completePRs(const Session& session);
/// Open pull requests; nothing once an argument is given.
cmd::CompletionFunc completeOpenPRs(const Session& session);
/// Closed pull requests; nothing once an argument is given.
cmd::CompletionFunc completeClosedPRs(const Session& session);
/// Names of the repository's Actions secrets (one request), first argument only.
cmd::CompletionFunc completeSecretNames(const Session& session);
/// Names of the repository's Actions variables (one request), first argument only.
cmd::CompletionFunc completeVariableNames(const Session& session);
/// Workflow files (.yml, .yaml) in .forgejo/workflows and .gitea/workflows of the working tree,
/// first argument only.
cmd::CompletionFunc completeWorkflowFiles(const Session& session);
/// The issue, then the issue's comments (id, author and first line), in server order.
cmd::CompletionFunc completeCommentArgs(const Session& session);
/// The issue, then the issue's tracked-time entries (id, duration, user, date), in server order.
cmd::CompletionFunc completeTimeArgs(const Session& session);
/// The issue, then the reaction names (no request for them).
cmd::CompletionFunc completeIssueReactionAddArgs(const Session& session);
cmd::CompletionFunc completeIssueReactionRemoveArgs(const Session& session);
/// The issue, then label names for every later argument.
cmd::CompletionFunc completeIssueLabelArgs(const Session& session);
/// Tags of the releases of the repository (--repo's, else the current one) with their titles,
/// newest first, from one request; with `filesAfter`, file names for every later argument,
/// else nothing.
cmd::CompletionFunc completeReleaseTags(const Session& session, bool filesAfter);
/// Names of the files of the release the first argument names (none: the latest).
cmd::CompletionFunc completeReleaseFiles(const Session& session);
/// Ids of the user's unread notifications with their subjects' titles (on the instance of
/// --instance, else the repository's host, else vorl.default).
cmd::CompletionFunc completeNotifications(const Session& session);
/// Completion of the label, milestone and (with `assignees`) assignees flags of the commands
/// that write an issue or pull request.
FlagCompleters templateFlagCompletion(bool assignees);

// Instance-wide providers (the instance of --instance, else the repository's host, else
// vorl.default), each request limited to five seconds.

/// Distinct owners of the repositories the token can see.
cmd::CompletionFunc completeOwners(const Session& session);
/// "owner/name" of every visible repository; with --owner, that owner's repository names.
cmd::CompletionFunc completeRepos(const Session& session);
/// A repository argument: "OWNER/" (no space after it) while the word has no "/", then the
/// "OWNER/NAME" of that owner's repositories; nothing once an argument is given.
cmd::CompletionFunc completeRepoNames(const Session& session);

// Support operations, exposed for their tests.

/// The reaction names, in the order they are offered.
const std::vector<std::string>& reactionNames();
/// The instance client for completing on `command`: its --instance value (empty when it has
/// none), a five-second limit per request.
api::Client instanceCompletionClient(Context& ctx, cmd::Command& command);
/// Sorted distinct "owner/name" of the repositories the token can see: page 1, then the
/// pages its total calls for (at most 20 in all) at the same time; any failed page fails all.
std::vector<std::string> visibleRepos(api::Client& client);
/// All `fullNames` without an owner; with one, the names of that owner's repositories (the
/// owner compared without case).
std::vector<std::string> reposOf(std::vector<std::string> fullNames, const std::string& owner);
/// The first line of `text` that is not blank, trimmed, cut to `max` characters with "…".
std::string firstLine(std::string_view text, std::size_t max);
/// "open" items in the order received, then all others in the order received.
template <typename Item>
std::vector<Item> openFirst(std::vector<Item> items) {
  std::stable_partition(items.begin(), items.end(), [](const Item& item) { return item.State == "open"; });
  return items;
}

/// Issue and pull-request candidates as they are offered ("number\tdescription").
std::string issueCandidate(const api::Issue& issue, const api::RepoRef& repo, bool withState);
std::string pullCandidate(const api::PullRequest& pull, const api::RepoRef& repo, bool withState);

}  // namespace vorl::cli
