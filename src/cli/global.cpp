/*
 * Turns the flags of a list command into one search across the repositories of an instance and
 * prints the hits as rows or JSON. The flags are registered first; isGlobal then decides the mode
 * and rejects flags that do not fit it. globalListRun does not repeat that check, so a caller has
 * to make it beforehand. It builds the query, resolves the instance, opens a client and sends the
 * request. Rows go to the output stream, while notes for the user go to the error stream, so piped
 * output holds rows only.
 */
#include "cli/global.h"

#include "api/client.h"
#include "base/error.h"
#include "base/tabwriter.h"
#include "base/timefmt.h"
#include "cli/instance.h"
#include "cli/output.h"
#include "cli/sort_names.h"
#include "cli/state.h"
#include "repo/repo.h"

namespace vorl::cli {
namespace {

// Flags that only mean something in global mode, in the order their misuse is reported.
constexpr const char* kGlobalOnlyFlags[] = {"instance", "owner", "assigned", "created", "mentioned",
                                            "review-requested"};

// The list commands differ in the flags they define; one they lack reads as its default.
const cmd::Flag* defined(cmd::Command& c, const char* name) { return c.flags().find(name); }

// Goes by whether the flag was changed, not by its value, so isGlobal can reject a misplaced flag
// whatever it was set to.
bool given(cmd::Command& c, const char* name) {
  const cmd::Flag* f = defined(c, name);
  return f != nullptr && f->changed;
}

int64_t intOr(cmd::Command& c, const char* name, int64_t fallback) {
  // The command's own default wins; `fallback` serves only when the flag is not defined at all.
  return defined(c, name) ? c.getInt(name) : fallback;
}

std::string stringOr(cmd::Command& c, const char* name) { return defined(c, name) ? c.getString(name) : ""; }

bool switchOn(cmd::Command& c, const char* name) { return defined(c, name) && c.getBool(name); }

}  // namespace

std::string kindName(ListKind kind) { return kind == ListKind::Issues ? "issues" : "pulls"; }

std::string kindNoun(ListKind kind) { return kind == ListKind::Issues ? "issues" : "pull requests"; }

void addGlobalListFlags(cmd::Command& c, ListKind kind) {
  auto& f = c.flags();
  f.boolFlag("global", 'g', false, "list across all repositories of the Forgejo instance");
  f.stringFlag("instance", 0, "", "with --global: instance alias or URL (default: repository host, then vorl.default)");
  f.stringFlag("owner", 0, "", "with --global: only repositories of this user or organization");
  f.boolFlag("assigned", 0, false, "with --global: only items assigned to me");
  f.boolFlag("created", 0, false, "with --global: only items created by me");
  f.boolFlag("mentioned", 0, false, "with --global: only items mentioning me");
  // Issue lists do not define this flag, so it has to be read through the helpers that accept a
  // missing one.
  if (kind == ListKind::Pulls) {
    f.boolFlag("review-requested", 0, false, "with --global: only pull requests requesting my review");
  }
  c.registerFlagCompletion("instance", completeInstances);
}

bool isGlobal(cmd::Command& c) {
  if (switchOn(c, "global")) {
    if (given(c, "assignee")) {
      throw base::Error("--assignee is not supported with --global; use --assigned for your own items");
    }
    return true;
  }
  for (const char* name : kGlobalOnlyFlags) {
    if (given(c, name)) throw base::Error("--" + std::string(name) + " requires --global");
  }
  return false;
}

std::map<std::string, std::string> globalQuery(cmd::Command& c, ListKind kind) {
  // These fallbacks must agree with those in globalListRun, or its range note would describe
  // another page than the one requested.
  const int64_t limit = intOr(c, "limit", 20);
  const int64_t page = intOr(c, "page", 1);
  if (limit < 1) throw base::Error("limit must be >= 1");
  if (page < 1) throw base::Error("page must be >= 1");

  std::map<std::string, std::string> query{{"type", kindName(kind)},
                                           {"state", stringOr(c, "state")},
                                           {"limit", std::to_string(limit)},
                                           {"page", std::to_string(page)}};
  // The search endpoint has no sort parameter (it orders by its own rule), so a valid name is
  // accepted and not sent; a wrong one is still the user's mistake to hear about.
  if (const std::string sort = stringOr(c, "sort"); !sort.empty() && !serverSortValue(sort)) {
    throw base::Error("sort must be one of: created, updated, comments");
  }
  if (const std::string since = stringOr(c, "since"); !since.empty()) {
    try {
      // Parsed only to reject bad input; the text is sent as typed.
      base::parseRFC3339(since);
    } catch (const std::exception& e) {
      throw base::wrap("invalid --since format (must be ISO 8601)", e);
    }
    query["since"] = since;
  }
  // Pairs of flag name and query parameter, which can differ: --milestone is sent as "milestones".
  // An empty value is left out of the query.
  const std::pair<const char*, const char*> texts[] = {
      {"labels", "labels"}, {"milestone", "milestones"}, {"owner", "owner"}};
  for (const auto& [flag, param] : texts) {
    if (std::string value = stringOr(c, flag); !value.empty()) query[param] = value;
  }
  const std::pair<const char*, const char*> switches[] = {
      {"assigned", "assigned"}, {"created", "created"}, {"mentioned", "mentioned"},
      {"review-requested", "review_requested"}};
  for (const auto& [flag, param] : switches) {
    // A switch that is off is left out rather than sent as "false".
    if (switchOn(c, flag)) query[param] = "true";
  }
  return query;
}

void globalListRun(cmd::Command& c, ListKind kind) {
  const std::string dir = repo::workingDirectory();
  // Built before the instance is resolved, so a bad flag value is reported without looking up
  // credentials or sending a request.
  const auto query = globalQuery(c, kind);
  const Instance inst = resolveInstance(dir, stringOr(c, "instance"));
  api::Client client = newInstanceClient(dir, inst);
  if (jsonOutput()) {
    // The JSON path ends here, so an empty result gives no message and a partial one no range
    // note.
    writeJSON(client.Do("GET", api::SearchIssuesPath(query)), c.out());
    return;
  }
  const api::IssueSearch search = client.SearchIssues(query);
  if (search.Issues.empty()) {
    // globalQuery sets "state" in every case, so at() finds it.
    c.err() << "No " << query.at("state") << " " << kindNoun(kind) << " on " << inst.url << ".\n";
    return;
  }
  writeGlobalList(c.out(), search.Issues);
  // A page so far out that its offset overflows lies past any total the server can send.
  int64_t offset = 0, last = 0;
  if (__builtin_mul_overflow(intOr(c, "limit", 20), intOr(c, "page", 1) - 1, &offset) ||
      __builtin_add_overflow(offset, static_cast<int64_t>(search.Issues.size()), &last)) {
    return;
  }
  // With limit 20, page 3 and 7 items, the offset is 40 and `last` is 47. A total of 120 prints
  // the range 41-47; a total of 47 prints nothing, as no later page exists.
  if (last < search.Total) {
    c.err() << "(" << offset + 1 << "-" << last << " of " << search.Total << " " << kindNoun(kind)
            << "; see --page and --limit)\n";
  }
}

void writeGlobalList(std::ostream& out, const std::vector<api::Issue>& items) {
  base::TabWriter tw(out);
  for (const auto& item : items) {
    // An item without a repository name still gets a row, as "?#12" for number 12.
    const std::string repoName =
        item.Repository && !item.Repository->FullName.empty() ? item.Repository->FullName : "?";
    tw.write(repoName + "#" + std::to_string(item.Number) + "\t" + coloredStateTabwriter(issueDisplayState(item)) +
             "\t" + item.Title + "\t" + coloredAuthorTabwriter(item.User.Login) + "\t" +
             coloredLabelNamesTabwriter(item.Labels) + "\n");
  }
  tw.flush();
}

std::string issueDisplayState(const api::Issue& issue) {
  // The merged mark is tested first because it overrides the state; items without a pull-request
  // part keep their state.
  return issue.PullRequest && issue.PullRequest->Merged ? "merged" : issue.State;
}

}  // namespace vorl::cli
