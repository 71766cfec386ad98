/*
 * Tests the list commands in global mode: which flags switch it on or require it, what search
 * query they produce, and how results from several repositories are printed. Flag tests go through
 * runList, which builds a small command tree with the real flags, executes it and returns one
 * string: the probe's answer, the message it threw, or the parser's refusal. Each call builds a
 * new tree and new options, so no flag value carries over between cases. The display tests skip
 * the parser and build issues with item.
 */
#include "cli/listing/list_flags.h"

#include <gtest/gtest.h>

#include <sstream>

#include "repo_named.h"
#include "api/search.h"
#include "base/error.h"

namespace vorl::cli {
namespace {

/// Parses `vorl <args>` on a tree of the four list commands with their real flags; returns
/// what `probe` reported or threw for the parsed options, or "Error: ..." when the parser
/// refused the line.
std::string runList(const std::vector<std::string>& args,
                    const std::function<std::string(const ListOptions&, ListKind)>& probe) {
  cmd::Command root("vorl", "");
  std::string report = "(handler not run)";
  // A fixed array, because the handlers keep references to its elements while later commands are
  // still being added.
  ListOptions options[4];
  int next = 0;
  const auto add = [&](cmd::Command& parent, const std::string& name, ListKind kind) {
    auto& c = parent.addCommand(std::make_unique<cmd::Command>(name, ""));
    ListOptions& o = options[next++];
    defineListFlags(c, o, kind);
    // The options element outlives add, so a reference to it will do, but kind is a parameter of
    // add and is gone when the handler runs, so it is copied.
    c.run = [&, kind](cmd::Command&, const std::vector<std::string>&) {
      try {
        report = probe(o, kind);
      } catch (const base::Error& e) {
        // A thrown message takes the place of the result, so that a test table can hold both in
        // one column.
        report = e.what();
      }
    };
  };
  add(root.addCommand(std::make_unique<cmd::Command>("issue", "")), "list", ListKind::Issues);
  add(root, "issues", ListKind::Issues);
  add(root.addCommand(std::make_unique<cmd::Command>("pr", "")), "list", ListKind::Pulls);
  add(root, "prs", ListKind::Pulls);
  std::ostringstream out, err;
  root.setOut(out);
  root.setErr(err);
  if (root.execute(args) != 0) return err.str().substr(0, err.str().find('\n'));
  return report;
}

std::string queryOf(const std::vector<std::string>& args) {
  return runList(args, [](const ListOptions& o, ListKind kind) {
    const std::string path = api::searchIssues(globalSearchQuery(o, kind)).path;
    return path.substr(path.find('?') + 1);
  });
}

TEST(GlobalQuery, FromTheListFlags) {
  // The sort flag is accepted but not sent: "--sort updated" gives the default query. An empty
  // owner or labels value and "--assigned=false" send nothing, while an empty state goes out as
  // "state=". Parameters are in alphabetical order.
  const struct {
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {{"issue", "list", "-g"}, "limit=20&page=1&state=open&type=issues"},
      {{"issues", "-g", "--sort", "updated"}, "limit=20&page=1&state=open&type=issues"},
      {{"issues", "-g", "--sort", "comments", "--state", "all", "--limit", "5", "--page", "3"},
       "limit=5&page=3&state=all&type=issues"},
      {{"issues", "-g", "--since", "2026-01-01T00:00:00+02:00", "--labels", "bug,ui", "--milestone", "v1 beta",
        "--owner", "team", "--assigned", "--created", "--mentioned"},
       "assigned=true&created=true&labels=bug%2Cui&limit=20&mentioned=true&milestones=v1+beta&owner=team&page=1"
       "&since=2026-01-01T00%3A00%3A00%2B02%3A00&state=open&type=issues"},
      {{"issues", "-g", "--assigned=false", "--owner", "", "--labels", ""},
       "limit=20&page=1&state=open&type=issues"},
      {{"issues", "-g", "--state", ""}, "limit=20&page=1&state=&type=issues"},
      // pull requests have no sort, since, labels or milestone flags to send
      {{"pr", "list", "-g"}, "limit=20&page=1&state=open&type=pulls"},
      {{"prs", "-g", "--review-requested", "--owner", "team", "--state", "closed"},
       "limit=20&owner=team&page=1&review_requested=true&state=closed&type=pulls"},
  };
  for (const auto& c : cases) EXPECT_EQ(queryOf(c.args), c.want) << ::testing::PrintToString(c.args);
}

TEST(GlobalQuery, Refusals) {
  // Checks run in the order limit, page, sort, since, and the first failure is reported: the
  // second row has three wrong values and names the limit. An empty sort is accepted.
  const struct {
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {{"issues", "-g", "--limit", "0"}, "limit must be >= 1"},
      {{"issues", "-g", "--limit", "-3", "--page", "0", "--sort", "x"}, "limit must be >= 1"},
      {{"issues", "-g", "--page", "0", "--sort", "x", "--since", "x"}, "page must be >= 1"},
      {{"prs", "-g", "--page", "-1"}, "page must be >= 1"},
      {{"issues", "-g", "--sort", "latest", "--since", "x"}, "sort must be one of: created, updated, comments"},
      {{"issues", "-g", "--sort", ""}, "limit=20&page=1&state=open&type=issues"},
      {{"issues", "-g", "--since", "2026-01-01"},
       "invalid --since format (must be ISO 8601): parsing time \"2026-01-01\": want YYYY-MM-DDTHH:MM:SS, an "
       "optional fraction, then Z or +hh:mm or -hh:mm"},
      {{"issues", "-g", "--since", "2026-01-01T00:00:00"},
       "invalid --since format (must be ISO 8601): parsing time \"2026-01-01T00:00:00\": missing time zone (Z or "
       "+hh:mm or -hh:mm)"},
  };
  for (const auto& c : cases) EXPECT_EQ(queryOf(c.args), c.want) << ::testing::PrintToString(c.args);
}

TEST(IsGlobal, ModeDecision) {
  const auto mode = [](const std::vector<std::string>& args) {
    return runList(args, [](const ListOptions& o, ListKind) { return isGlobal(o) ? "global" : "repository"; });
  };
  // Whether a flag was given counts, not its value: "--assignee" with an empty string and
  // "--assigned=false" are refused too. With several misplaced flags the order of checking
  // decides, so "--mentioned --created --owner x" names --owner.
  const struct {
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {{"issues"}, "repository"},
      {{"issues", "--state", "all", "--assignee", "bob"}, "repository"},
      {{"issues", "-g"}, "global"},
      {{"issue", "list", "--global", "--owner", "team"}, "global"},
      {{"issues", "--global=false"}, "repository"},
      {{"issues", "-g", "--assignee", "bob"},
       "--assignee is not supported with --global; use --assigned for your own items"},
      {{"issues", "-g", "--assignee", ""},
       "--assignee is not supported with --global; use --assigned for your own items"},
      {{"issues", "--owner", "team"}, "--owner requires --global"},
      {{"issues", "--instance", "work"}, "--instance requires --global"},
      {{"issues", "--assigned=false"}, "--assigned requires --global"},
      {{"issues", "--mentioned", "--created", "--owner", "x"}, "--owner requires --global"},
      {{"issues", "--mentioned", "--created"}, "--created requires --global"},
      {{"prs", "--review-requested"}, "--review-requested requires --global"},
      {{"prs", "-g", "--review-requested"}, "global"},
      {{"issues", "--review-requested"}, "Error: unknown flag: --review-requested"},
  };
  for (const auto& c : cases) {
    const std::string got = mode(c.args);
    // Just the start is compared, so that the parser may add to its message after the flag name.
    if (c.want.starts_with("Error: ")) {
      EXPECT_TRUE(got.starts_with(c.want)) << got;
    } else {
      EXPECT_EQ(got, c.want) << ::testing::PrintToString(c.args);
    }
  }
}

api::Issue item(int64_t number, std::string title, std::string state, std::string author,
                std::optional<std::string> repo, std::optional<bool> merged = std::nullopt,
                std::vector<api::Label> labels = {}) {
  api::Issue issue;
  issue.Number = number;
  issue.Title = std::move(title);
  issue.State = std::move(state);
  issue.User.Login = std::move(author);
  issue.Labels = std::move(labels);
  // No repository and one with an empty name are different inputs here; writeGlobalList shows "?"
  // for both.
  if (repo) issue.Repository = vorl::testing::repoNamed(*repo);
  // Leaving merged unset makes a plain issue, with no PullRequest; false makes a pull request that
  // is not merged.
  if (merged) issue.PullRequest = api::IssuePR{*merged, ""};
  return issue;
}

TEST(IssueDisplayState, MergedPullRequestsOnly) {
  // A merged pull request has the state "closed" as well, so the merge flag has to win.
  EXPECT_EQ(issueDisplayState(item(1, "", "closed", "", {}, true)), "merged");
  EXPECT_EQ(issueDisplayState(item(1, "", "closed", "", {}, false)), "closed");
  EXPECT_EQ(issueDisplayState(item(1, "", "open", "", {}, false)), "open");
  EXPECT_EQ(issueDisplayState(item(1, "", "closed", "", {})), "closed");
}

TEST(WriteGlobalList, AlignedRowsWithRepositoryAndState) {
  std::ostringstream out;
  writeGlobalList(out, Palette(false), {
                           item(12, "Crash on start", "open", "alice", "team/tool", std::nullopt,
                                {api::Label{1, "bug", "ee0701", ""}, api::Label{2, "ui", "00ff00", ""}}),
                           item(5, "Faster sync", "closed", "bob", "alice/dotfiles", true),
                           item(7, "Orphan \u00fcber", "closed", "carol", std::nullopt),
                           item(8, "No name", "open", "dave", ""),
                       });
  // Columns are padded to the widest cell plus two spaces: "team/tool#12" has 12 characters and
  // gets 6 spaces to match the 16 of "alice/dotfiles#5". The ü counts as one column, not as its
  // two bytes. Rows without labels end at the author, with no trailing spaces.
  EXPECT_EQ(out.str(),
            "team/tool#12      open    Crash on start  alice  bug, ui\n"
            "alice/dotfiles#5  merged  Faster sync     bob\n"
            "?#7               closed  Orphan \u00fcber     carol\n"
            "?#8               open    No name         dave\n");
}

}  // namespace
}  // namespace vorl::cli
