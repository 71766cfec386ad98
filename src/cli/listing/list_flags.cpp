/*
 * Defines the flags of the issue and pull-request lists and carries out their server-wide mode. A
 * command first asks isGlobal which mode applies, which also rejects flags that do not fit it. In
 * global mode the options are checked and turned into a search query, the query is wrapped in a
 * function that builds the request for a given page, and the answer is printed as rows with a note
 * on their position. The list kind is passed along the way, since it selects the flags, the search
 * type and the wording.
 */
#include "cli/core/common_flags.h"
#include "cli/listing/list_flags.h"

#include "base/error.h"
#include "base/tabwriter.h"
#include "cli/core/client_setup.h"
#include "cli/completion/completion.h"
#include "cli/core/instance.h"
#include "cli/core/runner.h"
#include "cli/core/validators.h"

namespace vorl::cli {

// This text is sent as the query's type, so it must not be reworded for display; kindNoun is there
// for messages.
std::string kindName(ListKind kind) { return kind == ListKind::Issues ? "issues" : "pulls"; }

std::string kindNoun(ListKind kind) { return kind == ListKind::Issues ? "issues" : "pull requests"; }

void addStateFlag(cmd::Command& c, std::string* target) {
  c.flags().stringVar(target, "state", 0, "open", "filter by `state` (open, closed, all)");
  c.registerFlagCompletion("state", completeEnum({"open", "closed", "all"}));
}

// Flags skipped for a kind leave their fields at the struct's defaults. For pull requests the sort
// and since texts therefore stay empty, which is why globalSearchQuery tests for empty before
// checking them.
void defineListFlags(cmd::Command& c, ListOptions& o, ListKind kind) {
  auto& f = c.flags();
  addStateFlag(c, &o.state);
  defineLimitFlag(c, o.limit, 20, "max number of results");
  if (kind == ListKind::Issues) {
    f.stringVar(&o.labels, "labels", 0, "", "comma-separated label `names` to filter by");
    f.optionalStringVar(&o.assignee, "assignee", 0, "filter by assignee `login`");
    f.stringVar(&o.milestone, "milestone", 0, "", "filter by milestone `name`");
    f.stringVar(&o.since, "since", 0, "", "filter by creation date (ISO 8601; with --global: last update)");
    f.stringVar(&o.sort, "sort", 0, "created", "sort by `field` (created, updated, comments)");
    c.registerFlagCompletion("sort", completeEnum({"created", "updated", "comments"}));
  }
  f.intVar(&o.page, "page", 0, 1, "page number `n` (>= 1)");
  defineWebFlag(c, o.web, "open the list in the web browser");
  f.boolVar(&o.global, "global", 'g', false, "list across all repositories of the Forgejo instance");
  f.optionalStringVar(&o.instance, "instance", 0,
                      "with --global: `instance` alias or URL (default: repository host, then vorl.default)");
  f.optionalStringVar(&o.owner, "owner", 0, "with --global: only repositories of this `owner` (user or organization)");
  // The three item filters are optional booleans so that isGlobal can see that one was given,
  // whatever its value.
  f.optionalBoolVar(&o.assigned, "assigned", 0, "with --global: only items assigned to me");
  f.optionalBoolVar(&o.created, "created", 0, "with --global: only items created by me");
  f.optionalBoolVar(&o.mentioned, "mentioned", 0, "with --global: only items mentioning me");
  if (kind == ListKind::Pulls) {
    f.optionalBoolVar(&o.reviewRequested, "review-requested", 0, "with --global: only pull requests requesting my review");
  }
  c.registerFlagCompletion("instance", completeInstances);
}

FlagCompleters listFlagCompletion(ListKind kind) {
  FlagCompleters completers{{"owner", completeOwners}};
  if (kind == ListKind::Issues) {
    // The label flag takes several names separated by commas, so its completer is wrapped in
    // commaList; the others complete a single value.
    completers.insert(completers.end(),
                      {{"labels", [](const Session& s) { return commaList(completeLabels(s)); }},
                       {"milestone", completeMilestones},
                       {"assignee", completeAssignees}});
  }
  return completers;
}

// Throws on a contradictory combination instead of ignoring a flag, so it should run before either
// kind of listing is prepared.
bool isGlobal(const ListOptions& o) {
  if (o.global) {
    if (o.web) throw base::Error("--web cannot be used with --global");
    if (o.assignee) throw base::Error("--assignee is not supported with --global; use --assigned for your own items");
    return true;
  }
  // In the order their misuse is reported.
  const std::pair<const char*, bool> globalOnly[] = {
      {"instance", o.instance.has_value()}, {"owner", o.owner.has_value()},
      {"assigned", o.assigned.has_value()}, {"created", o.created.has_value()},
      {"mentioned", o.mentioned.has_value()}, {"review-requested", o.reviewRequested.has_value()}};
  // Presence counts, not value: `--assigned=false` without --global is refused too. Only the first
  // hit is reported, so --owner together with --mentioned names --owner.
  for (const auto& [name, given] : globalOnly) {
    if (given) throw base::Error("--" + std::string(name) + " requires --global");
  }
  return false;
}

api::IssueSearchQuery globalSearchQuery(const ListOptions& o, ListKind kind) {
  // All checks come before the query is filled, so bad input ends the command before a search
  // request exists.
  checkLimit(o.limit);
  checkPage(o.page);
  // The search endpoint has no sort parameter (it orders by its own rule), so a valid name is
  // accepted and not sent; a wrong one is still the user's mistake to hear about.
  if (!o.sort.empty()) checkedServerSort(o.sort);
  if (!o.since.empty()) checkSince(o.since);
  api::IssueSearchQuery query;
  query.type = kindName(kind);
  query.state = o.state;
  query.limit = o.limit;
  query.page = o.page;
  query.since = o.since;
  query.labels = o.labels;
  query.milestones = o.milestone;
  // From here on an absent flag and an empty or false one mean the same, so the optionals are
  // flattened.
  query.owner = o.owner.value_or("");
  query.assigned = o.assigned.value_or(false);
  query.created = o.created.value_or(false);
  query.mentioned = o.mentioned.value_or(false);
  query.reviewRequested = o.reviewRequested.value_or(false);
  return query;
}

Paging listPaging(const Context& ctx, const ListOptions& o) {
  Paging paging{.limit = o.limit, .pageSize = o.limit};
  // Asks whether the flag was given rather than comparing its value, because `--page 1` and no
  // flag both leave 1 in the options, yet only the first asks for that page alone.
  if (ctx.command().changed("page")) paging.page = o.page;
  return paging;
}

Call globalListCall(Context& ctx, const ListOptions& o, ListKind kind) {
  const api::IssueSearchQuery query = globalSearchQuery(o, kind);
  // The query is captured by value because the function is handed on inside the returned call and
  // may run after this frame is gone. Each request changes its own copy, so no page number carries
  // over to the next.
  const api::PageRequest pages = [query](int64_t page, int64_t perPage) {
    api::IssueSearchQuery q = query;
    q.page = page;
    q.limit = perPage;
    return api::searchIssues(q);
  };
  // An absent instance becomes an empty name here and in renderGlobalList, so the message names
  // the instance that was searched.
  return pagedCall(ctx, ctx.instanceClient(o.instance.value_or("")), pages, listPaging(ctx, o));
}

void renderGlobalList(Context& ctx, const api::IssueSearch& search, const ListOptions& o, ListKind kind) {
  if (search.Issues.empty()) {
    ctx.err() << "No " << o.state << " " << kindNoun(kind) << " on " << ctx.instance(o.instance.value_or("")).url
              << ".\n";
    return;
  }
  writeGlobalList(ctx.out(), ctx.palette(), search.Issues);
  // A page so far out that its offset overflows lies past any total the server can send.
  int64_t offset = 0, last = 0;
  // Works out where the rows stand: limit 20, page 3 and 5 rows give offset 40 and last 45. The
  // builtins return true on overflow, and then the rows are left without a note.
  if (__builtin_mul_overflow(o.limit, o.page - 1, &offset) ||
      __builtin_add_overflow(offset, static_cast<int64_t>(search.Issues.size()), &last)) {
    return;
  }
  // The offset counts from zero, hence the added one: with a total of 60 the example reads "41-45
  // of 60". When the last row reaches the total there is nothing more to point to.
  if (last < search.Total) {
    ctx.err() << "(" << offset + 1 << "-" << last << " of " << search.Total << " " << kindNoun(kind)
              << "; see --page and --limit)\n";
  }
}

void writeGlobalList(std::ostream& out, const Palette& palette, const std::vector<api::Issue>& items) {
  base::TabWriter tw(out);
  for (const auto& item : items) {
    tw.write(itemRepoName(item) + "#" + std::to_string(item.Number) + "\t" + palette.coloredState(issueDisplayState(item)) +
             "\t" + item.Title + "\t" + palette.coloredAuthor(item.User.Login) + "\t" +
             palette.renderLabels(item.Labels) + "\n");
  }
  tw.flush();
}

std::string itemRepoName(const api::Issue& item) {
  // The repository may be absent, so it is tested before its name is read; a name that is present
  // but empty also gives "?".
  return item.Repository && !item.Repository->FullName.empty() ? item.Repository->FullName : "?";
}

std::string issueDisplayState(const api::Issue& issue) {
  // Forgejo reports a merged pull request as closed, so the merged mark has to be looked at before
  // the state.
  return issue.PullRequest && issue.PullRequest->Merged ? "merged" : issue.State;
}

}  // namespace vorl::cli
