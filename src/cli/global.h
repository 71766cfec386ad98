#pragma once
// Server-wide issue and pull-request listings (`issue list -g`, `pr list -g`): their flags,
// the choice between per-repository and global mode, the search query and the rows.
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "api/types.h"
#include "cmd/command.h"

namespace vorl::cli {

/// What a global listing lists; its text form is the search's "type" value.
enum class ListKind { Issues, Pulls };

/// "issues" or "pulls".
std::string kindName(ListKind kind);
/// "issues" or "pull requests", for messages.
std::string kindNoun(ListKind kind);

/// Adds --global/-g, --instance, --owner, --assigned, --created, --mentioned and, for pull
/// requests, --review-requested to the list command `c`.
void addGlobalListFlags(cmd::Command& c, ListKind kind);
/// Whether `c` was asked for a global listing; throws when global-only flags come without
/// --global, or --assignee with it.
bool isGlobal(cmd::Command& c);
/// The search parameters from the flags `c` defines; throws on a bad limit, page, sort or since.
std::map<std::string, std::string> globalQuery(cmd::Command& c, ListKind kind);
/// Lists the issues or pull requests of every repository of the chosen instance.
void globalListRun(cmd::Command& c, ListKind kind);
/// One aligned row per item: owner/repo#number, state, title, author, labels.
void writeGlobalList(std::ostream& out, const std::vector<api::Issue>& items);
/// "merged" for a merged pull request, otherwise the item's state.
std::string issueDisplayState(const api::Issue& issue);

}  // namespace vorl::cli
