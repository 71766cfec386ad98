/*
 * Searches issues or pull requests, either across repositories or inside one. The flags fill an
 * options struct, and issueSearchRequest checks it and builds the matching request. The command
 * calls that function once up front as a check, then again for each page through a callback given
 * to pagedCall. The issues found are printed by the global list writer.
 */
#include "cli/core/common_flags.h"
#include "cli/issue/search.h"

#include "api/search.h"
#include "base/error.h"
#include "base/quote.h"
#include "cli/completion/completion.h"
#include "cli/listing/list_flags.h"
#include "cli/browser/show_group.h"
#include "cli/core/families.h"
#include "cli/core/validators.h"

namespace vorl::cli {
namespace {

constexpr const char* kLongHelp =
    "Search issue or pull request titles and bodies for keywords, across all\n"
    "repositories visible to your token.\n"
    "\n"
    "The query is plain text; filter with the flags, not with operators in the\n"
    "query. --repo (as name with --owner, or as owner/name) searches a single\n"
    "repository instead.";

void renderSearch(Context& ctx, const std::vector<api::Issue>& found, const IssueSearchOptions&, const Args& args) {
  if (found.empty()) {
    ctx.err() << "No results found for query: " << args[0] << "\n";
    return;
  }
  writeGlobalList(ctx.out(), ctx.palette(), found);
}

}  // namespace

// Binds the flags to the caller's options, so `o` must outlive the command's parsing.
void addIssueSearchFlags(cmd::Command& c, IssueSearchOptions& o) {
  auto& f = c.flags();
  f.stringVar(&o.type, "type", 0, "issues", "filter by `type` (issues, pulls)");
  c.registerFlagCompletion("type", completeEnum({"issues", "pulls"}));
  addStateFlag(c, &o.state);
  f.boolVar(&o.assigned, "assigned", 0, false, "search items assigned to me (not with --repo)");
  f.boolVar(&o.created, "created", 0, false, "search items I created (not with --repo)");
  f.stringVar(&o.owner, "owner", 0, "", "only repositories of this `owner` (user or organization)");
  f.stringVar(&o.repo, "repo", 0, "", "only this `repository` (name with --owner, or owner/name)");
  defineLimitFlag(c, o.limit, 20, "max number of results");
  f.intVar(&o.page, "page", 0, 1, "page number `n` (for pagination)");
}

// Checks everything before choosing between two requests: without --repo the global search, with
// it the search of a single repository. It sends nothing itself, so it can also serve purely as a
// check.
api::Request issueSearchRequest(const IssueSearchOptions& o, const std::string& query) {
  if (o.type != "issues" && o.type != "pulls") throw base::Error("type must be one of: issues, pulls");
  if (o.state != "open" && o.state != "closed" && o.state != "all") {
    throw base::Error("state must be one of: open, closed, all");
  }
  checkLimit(o.limit);
  checkPage(o.page);
  api::IssueSearchQuery search;
  search.keywords = query;
  search.type = o.type;
  search.state = o.state;
  search.limit = o.limit;
  search.page = o.page;
  // Only this branch passes on owner, assigned and created; the single-repository search gets its
  // owner as a separate argument.
  if (o.repo.empty()) {
    search.owner = o.owner;
    search.assigned = o.assigned;
    search.created = o.created;
    return api::searchIssues(search);
  }
  std::string owner = o.owner, name = o.repo;
  // Splits at the first slash: "ann/tools" gives owner "ann" and name "tools". Without a slash,
  // the name is the whole value and the owner comes from --owner.
  if (const auto slash = o.repo.find('/'); slash != std::string::npos) {
    const std::string repoOwner = o.repo.substr(0, slash);
    // Giving the owner twice is allowed when both agree: `--owner ann --repo ann/tools` passes,
    // `--owner bob` with the same repository throws.
    if (!o.owner.empty() && o.owner != repoOwner) {
      throw base::Error("--owner " + base::quote(o.owner) + " conflicts with --repo " + base::quote(o.repo));
    }
    owner = repoOwner;
    name = o.repo.substr(slash + 1);
  }
  // Catches "tools" without --owner, "/tools", "ann/", and "ann/tools/x", whose name part
  // "tools/x" still holds a slash.
  if (owner.empty() || name.empty() || name.find('/') != std::string::npos) {
    throw base::Error("--repo needs an owner: use --owner with --repo, or --repo owner/name");
  }
  // Refused instead of dropped, because `search` does not carry these two flags on this path.
  if (o.assigned || o.created) throw base::Error("--assigned and --created are not supported with --repo");
  return api::searchRepoIssues(owner, name, search);
}

CommandTable issueSearchCommands() {
  return {command("issue", CommandDecl<IssueSearchOptions, std::vector<api::Issue>>{
                               .use = "search <query>",
                               .shortText = "Search for issues across repositories",
                               .json = JsonRule::ServerAnswer,
                               .scope = Scope::None,
                               .args = cmd::Args::exactly(1),
                               .flags = addIssueSearchFlags,
                               .flagCompletion = {{"owner", completeOwners}, {"repo", completeRepos}},
                               .call = [](Context& ctx, const IssueSearchOptions& o, const Args& args) -> std::optional<Call> {
                                 issueSearchRequest(o, args[0]);  // refuses bad flags before anything is sent
                                 // Copies the options and the query, so the callback does not
                                 // depend on this function's arguments staying alive.
                                 const api::PageRequest pages = [o, query = args[0]](int64_t page, int64_t perPage) {
                                   // A fresh copy for each page keeps the user's options
                                   // unchanged. Only page and limit are replaced, and they go
                                   // through the same checks again.
                                   IssueSearchOptions onPage = o;
                                   onPage.page = page;
                                   onPage.limit = perPage;
                                   return issueSearchRequest(onPage, query);
                                 };
                                 // The page size equals the limit, so `--limit 30` sets both to
                                 // 30.
                                 Paging paging{.limit = o.limit, .pageSize = o.limit};
                                 // The flag's default is 1, so its value cannot show whether the
                                 // user asked for a page; only changed() tells the two apart.
                                 if (ctx.command().changed("page")) paging.page = o.page;
                                 return pagedCall(ctx, ctx.client(), pages, paging);
                               },
                               .render = renderSearch,
                               .longText = kLongHelp,
                           })};
}

}  // namespace vorl::cli
