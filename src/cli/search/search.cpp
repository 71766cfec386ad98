// `search repos`, `search issues` and `search prs`: keywords across a whole forge, inside a
// repository or outside one.
#include <algorithm>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/search.h"
#include "api/users.h"
#include "base/error.h"
#include "base/quote.h"
#include "base/relative_time.h"
#include "base/tabwriter.h"
#include "cli/completion/completion.h"
#include "cli/listing/list_flags.h"
#include "cli/core/instance.h"
#include "cli/core/common_flags.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"

namespace vorl::cli {
namespace {

// The width passed to firstLine for the description column of the repository table.
constexpr std::size_t kDescriptionWidth = 60;

// Shared by the three searches, each of which reads only its own part. The sort and state fields
// start empty, which the checks below would refuse, so the flags have to supply their defaults.
struct SearchOptions {
  std::string owner;
  int64_t limit = 20;
  std::string sort;   // repositories
  std::string state;  // issues and pull requests
};

// The flags common to all three searches; the caller adds the sort or the state flag itself.
void defineSearchFlags(cmd::Command& c, SearchOptions& o) {
  auto& f = c.flags();
  f.stringVar(&o.owner, "owner", 0, "", "only repositories of this `owner` (user or organization)");
  defineLimitFlag(c, o.limit, 20, "max number of results");
}

// Checks the limit and the sort before any client is used, so a mistyped option costs no request.
// An owner, when given, needs one request of its own before the search can be described.
std::optional<Call> repoSearchCall(Context& ctx, const SearchOptions& o, const Args& args) {
  static const std::vector<std::string> kSorts{"alpha", "stars", "updated", "created"};
  checkLimit(o.limit);
  if (std::find(kSorts.begin(), kSorts.end(), o.sort) == kSorts.end()) {
    throw base::Error("sort must be one of: alpha, stars, updated, created");
  }
  api::Client& client = ctx.instanceClient();
  api::RepoSearchQuery query{args[0], o.sort, 0, 0, 1};
  if (!o.owner.empty()) {
    try {
      // The repository query takes the owner's numeric ID, not the name, hence the lookup. A
      // failure here ends the command with the owner named in the message instead of searching
      // without the filter.
      query.ownerID = api::fetch<api::Account>(client, api::getUser(o.owner)).ID;
    } catch (const std::exception& e) {
      throw base::wrap("looking up owner " + base::quote(o.owner), e);
    }
  }
  // Holds the query by value, so it does not depend on this function's locals, and fills in a
  // fresh copy for each page, so the page numbers of one request never reach another.
  const api::PageRequest pages = [query](int64_t page, int64_t perPage) {
    api::RepoSearchQuery q = query;
    q.page = page;
    q.limit = perPage;
    return api::searchRepos(q);
  };
  // The repository answer wraps its list in an object, so the member that holds the items is
  // named; the issue search passes none, its answer being the list itself.
  return pagedCall(ctx, client, pages, {.limit = o.limit, .member = "data"});
}

void renderRepos(Context& ctx, const api::RepoSearch& found, const SearchOptions&, const Args&) {
  // The notice goes to the error stream, which leaves standard output empty for a script that
  // reads the table.
  if (found.Repos.empty()) {
    ctx.err() << "No results\n";
    return;
  }
  // Taken once, so that the ages in all rows are measured from the same moment.
  const int64_t now = std::time(nullptr);
  base::TabWriter table(ctx.out());
  for (const auto& repo : found.Repos) {
    // Only exactly 1 takes the singular: "0 stars", "1 star", "2 stars".
    const std::string stars = std::to_string(repo.Stars) + (repo.Stars == 1 ? " star" : " stars");
    // Columns are the full name, the shortened description, the stars and the age. A repository
    // without an update time gets an empty last column, so its row keeps the same number of cells.
    table << repo.FullName << "\t" << firstLine(repo.Description, kDescriptionWidth) << "\t" << stars << "\t"
          << (repo.UpdatedAt ? "(" + base::timeAgo(*repo.UpdatedAt, now) + ")" : "") << "\n";
  }
  table.flush();
}

/// The search for issues or pull requests (`kind`).
std::optional<Call> issueSearchCall(Context& ctx, const SearchOptions& o, const Args& args, ListKind kind) {
  // Checked here, before the client is requested, so a wrong state is reported without a search
  // being sent.
  if (o.state != "open" && o.state != "closed" && o.state != "all") {
    throw base::Error("state must be one of: open, closed, all");
  }
  checkLimit(o.limit);
  api::IssueSearchQuery query;
  query.keywords = args[0];
  // The one value that separates the two commands: the same query serves issues and pull requests,
  // told apart by this type.
  query.type = kindName(kind);
  query.state = o.state;
  // Sent as the name, unlike in the repository search, so no account lookup comes first; an empty
  // owner is passed on as it is.
  query.owner = o.owner;
  // As in the repository search, each page gets its own copy of the query with only the page and
  // size changed.
  const api::PageRequest pages = [query](int64_t page, int64_t perPage) {
    api::IssueSearchQuery q = query;
    q.page = page;
    q.limit = perPage;
    return api::searchIssues(q);
  };
  return pagedCall(ctx, ctx.instanceClient(), pages, {.limit = o.limit});
}

void renderIssues(Context& ctx, const std::vector<api::Issue>& found, const SearchOptions&, const Args&) {
  if (found.empty()) {
    ctx.err() << "No results\n";
    return;
  }
  const Palette palette = ctx.palette();
  const int64_t now = std::time(nullptr);
  base::TabWriter table(ctx.out());
  for (const auto& item : found) {
    // Results can come from many repositories, so the number alone would be ambiguous: the first
    // cell joins the repository's name and the number, as in "name#12".
    table << itemRepoName(item) << "#" << std::to_string(item.Number) << "\t" << palette.coloredState(issueDisplayState(item))
          << "\t" << item.Title << "\t(" << base::timeAgo(item.UpdatedAt, now) << ")\n";
  }
  table.flush();
}

// Builds both "issues" and "prs" from one declaration; the kind is captured by value because the
// entry outlives this call.
CommandEntry issueSearch(ListKind kind, std::string use, std::string shortText) {
  return command("search", CommandDecl<SearchOptions, std::vector<api::Issue>>{
                               .use = std::move(use),
                               .shortText = std::move(shortText),
                               .json = JsonRule::ServerAnswer,
                               .scope = Scope::Instance,
                               .args = cmd::Args::exactly(1),
                               .flags =
                                   [](cmd::Command& c, SearchOptions& o) {
                                     defineSearchFlags(c, o);
                                     addStateFlag(c, &o.state);
                                   },
                               .flagCompletion = {{"owner", completeOwners}},
                               .call = [kind](Context& ctx, const SearchOptions& o,
                                              const Args& args) { return issueSearchCall(ctx, o, args, kind); },
                               .render = renderIssues,
                           });
}

}  // namespace

// Every search entry has instance scope and takes exactly one argument, so a query of several
// words must be quoted in the shell.
CommandTable searchCommands() {
  return {
      group("", "search", "Search repositories, issues and pull requests across a forge"),
      command("search", CommandDecl<SearchOptions, api::RepoSearch>{
                            .use = "repos <query>",
                            .shortText = "Search repositories by name",
                            .json = JsonRule::ServerAnswer,
                            .scope = Scope::Instance,
                            .args = cmd::Args::exactly(1),
                            .flags =
                                [](cmd::Command& c, SearchOptions& o) {
                                  defineSearchFlags(c, o);
                                  // The default has to be one of the values repoSearchCall
                                  // accepts. A new sort order must be added there, in its error
                                  // message, in this help text and in the completion below.
                                  c.flags().stringVar(&o.sort, "sort", 0, "alpha",
                                                      "order by `field`: alpha, stars, updated or created (newest first)");
                                  c.registerFlagCompletion("sort", completeEnum({"alpha", "stars", "updated", "created"}));
                                },
                            .flagCompletion = {{"owner", completeOwners}},
                            .call = repoSearchCall,
                            // An envelope that reports failure is an error in both output modes.
                            .inspect = [](const api::HttpResponse& response,
                                          const Args&) { api::Result<api::RepoSearch>(response); },
                            .render = renderRepos,
                        }),
      issueSearch(ListKind::Issues, "issues <query>", "Search issues by keywords"),
      issueSearch(ListKind::Pulls, "prs <query>", "Search pull requests by keywords"),
  };
}

}  // namespace vorl::cli
