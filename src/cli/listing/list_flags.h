#pragma once
// The list commands' shared flags and the server-wide issue and pull-request listings
// (`issue list -g`, `pr list -g`): the choice between per-repository and global mode, the
// search query and the rows.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "api/search.h"
#include "api/types.h"
#include "cli/core/context.h"
#include "cli/core/command_decl.h"
#include "cmd/command.h"

namespace vorl::cli {

/// What a list command lists; its text form is the search's "type" value.
enum class ListKind { Issues, Pulls };

/// "issues" or "pulls".
std::string kindName(ListKind kind);
/// "issues" or "pull requests", for messages.
std::string kindNoun(ListKind kind);

/// The flags of `issue list` and `pr list` (and their twins). Pull requests have no labels,
/// assignee, milestone, since or sort flags, nor does the issue listing --review-requested.
struct ListOptions {
  std::string state;
  int64_t limit = 20;
  int64_t page = 1;
  std::string labels;
  std::optional<std::string> assignee;
  std::string milestone;
  std::string since;
  std::string sort;
  bool web = false;  ///< open the list page in the browser instead
  // Server-wide mode; the optional ones remember whether they were given at all.
  bool global = false;
  std::optional<std::string> instance;
  std::optional<std::string> owner;
  std::optional<bool> assigned;
  std::optional<bool> created;
  std::optional<bool> mentioned;
  std::optional<bool> reviewRequested;
};

/// --state with its default "open" and its completion, as every list command has it.
void addStateFlag(cmd::Command& c, std::string* target);
/// The flags of the issue or pull-request list command `c`, bound to `opts`.
void defineListFlags(cmd::Command& c, ListOptions& opts, ListKind kind);
/// The completion of those flags whose candidates come from the forge.
FlagCompleters listFlagCompletion(ListKind kind);

/// How the listing of `o` is read: the first request asks for --limit items on --page; a
/// --page the user gave is that page alone.
Paging listPaging(const Context& ctx, const ListOptions& o);
/// Whether a global listing was asked for; throws when global-only flags come without
/// --global, or --assignee with it.
bool isGlobal(const ListOptions& opts);
/// What the server-wide listing searches for; throws on a bad limit, page, sort or since.
api::IssueSearchQuery globalSearchQuery(const ListOptions& opts, ListKind kind);
/// The search for the issues or pull requests of every repository of the chosen instance,
/// sent with that instance's client.
Call globalListCall(Context& ctx, const ListOptions& opts, ListKind kind);
/// Shows a page of the search: its rows and, when the server holds more, where they stand.
void renderGlobalList(Context& ctx, const api::IssueSearch& search, const ListOptions& opts, ListKind kind);
/// One aligned row per item: owner/repo#number, state, title, author, labels.
void writeGlobalList(std::ostream& out, const Palette& palette, const std::vector<api::Issue>& items);
/// The item's repository as "owner/repo", or "?" when the server named none.
std::string itemRepoName(const api::Issue& item);
/// "merged" for a merged pull request, otherwise the item's state.
std::string issueDisplayState(const api::Issue& issue);

}  // namespace vorl::cli
