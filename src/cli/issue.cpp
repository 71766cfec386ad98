#include <string>
#include <vector>

#include "api/client.h"
#include "base/error.h"
#include "base/tabwriter.h"
#include "base/timefmt.h"
#include "base/url.h"
#include "cli/client.h"
#include "cli/fixed_completion.h"
#include "cli/global.h"
#include "cli/group.h"
#include "cli/match.h"
#include "cli/output.h"
#include "cli/root.h"
#include "cli/sort_names.h"
#include "cli/state.h"

namespace vorl::cli {
namespace {

void addIssueListFlags(cmd::Command& c) {
  auto& f = c.flags();
  f.stringFlag("state", 0, "open", "filter by state (open, closed, all)");
  f.intFlag("limit", 0, 20, "max number of results");
  f.stringFlag("labels", 0, "", "comma-separated label names to filter by");
  f.stringFlag("assignee", 0, "", "filter by assignee login");
  f.stringFlag("milestone", 0, "", "filter by milestone name");
  f.stringFlag("since", 0, "", "filter by creation date (ISO 8601; with --global: last update)");
  f.stringFlag("sort", 0, "created", "sort by field (created, updated, comments)");
  f.intFlag("page", 0, 1, "page number (>= 1)");
  c.registerFlagCompletion("state", completeFixed({"open", "closed", "all"}));
  c.registerFlagCompletion("sort", completeFixed({"created", "updated", "comments"}));
  addGlobalListFlags(c, ListKind::Issues);
}

// The query of `issue list --json`: the documented keys in their fixed order.
std::string jsonListQuery(const std::string& state, int64_t limit, const std::string& labels,
                          const std::string& assignee, const std::string& since, int64_t milestone,
                          const std::string& sort, int64_t page) {
  std::string q = "type=issues&state=" + base::queryEscape(state) + "&limit=" + std::to_string(limit);
  if (!labels.empty()) q += "&labels=" + base::queryEscape(labels);
  if (!assignee.empty()) {
    // The server filters on assigned_by; assignee is kept for servers that read it.
    q += "&assignee=" + base::queryEscape(assignee) + "&assigned_by=" + base::queryEscape(assignee);
  }
  if (!since.empty()) q += "&since=" + base::queryEscape(since);
  if (milestone != 0) {
    const std::string id = std::to_string(milestone);
    q += "&milestone=" + id + "&milestones=" + id;  // likewise: the server reads milestones
  }
  return q + "&sort=" + base::queryEscape(sort) + "&page=" + std::to_string(page);
}

void issueListRun(cmd::Command& c) {
  if (isGlobal(c)) {
    globalListRun(c, ListKind::Issues);
    return;
  }
  api::Client client = newClient();
  const std::string state = c.getString("state");
  const int64_t limit = c.getInt("limit");
  const std::string labels = c.getString("labels");
  const std::string assignee = c.getString("assignee");
  const std::string milestone = c.getString("milestone");
  const std::string since = c.getString("since");
  const std::string sort = c.getString("sort");
  const int64_t page = c.getInt("page");

  if (page < 1) throw base::Error("page must be >= 1");
  // The server knows its own sort names (latest, recentupdate, ...) and ignores ours.
  const std::optional<std::string> serverSort = serverSortValue(sort);
  if (!serverSort) throw base::Error("sort must be one of: created, updated, comments");
  if (!since.empty()) {
    try {
      base::parseRFC3339(since);
    } catch (const std::exception& e) {
      throw base::wrap("invalid --since format (must be ISO 8601)", e);
    }
  }
  int64_t milestoneID = 0;
  if (!milestone.empty()) {
    std::vector<api::Milestone> open;
    try {
      open = client.FetchMilestones("open");
    } catch (const std::exception& e) {
      throw base::wrap("fetching milestones", e);
    }
    milestoneID = resolveMilestone(milestone, open, false, c.err());
  }

  if (jsonOutput()) {
    const std::string query = jsonListQuery(state, limit, labels, assignee, since, milestoneID, *serverSort, page);
    writeJSON(client.Do("GET", client.repoPath("/issues?" + query)), c.out());
    return;
  }

  api::IssueFilters filters{{"state", state}, {"limit", limit}, {"sort", *serverSort}, {"page", page},
                            {"labels", labels}, {"assignee", assignee}, {"assigned_by", assignee},
                            {"since", since}};
  if (milestoneID != 0) {
    filters["milestone"] = milestoneID;
    filters["milestones"] = milestoneID;
  }
  const std::vector<api::Issue> issues = client.FetchIssuesWithFilters(filters);
  if (issues.empty()) {
    c.err() << "No " << state << " issues.\n";
    return;
  }
  base::TabWriter tw(c.out());
  for (const auto& issue : issues) {
    tw.write("#" + std::to_string(issue.Number) + "\t" + coloredStateTabwriter(issue.State) + "\t" + issue.Title +
             "\t" + client.Owner + "/" + client.Repo + "@" + coloredAuthorTabwriter(issue.User.Login) +
             "\t" + renderLabels(issue.Labels, true) + "\n");
  }
  tw.flush();
}

void issueShowRun(cmd::Command& c, const std::string& number) {
  api::Client client = newClient();
  const std::string path = client.repoPath("/issues/" + number);
  if (jsonOutput()) {
    writeJSON(client.Do("GET", path), c.out());
    return;
  }
  const auto issue = api::Result<api::Issue>(client.Do("GET", path));
  auto& out = c.out();
  out << "# #" << issue.Number << " " << issue.Title << "\n\n";
  out << "| Field | Value |\n|-------|-------|\n";
  out << "| State | " << coloredState(issue.State) << " |\n";
  out << "| Author | @" << coloredAuthor(issue.User.Login) << " |\n";
  if (issue.Assignee) out << "| Assignee | @" << coloredAuthor(issue.Assignee->Login) << " |\n";
  if (!issue.Labels.empty()) out << "| Labels | " << api::LabelNames(issue.Labels) << " |\n";
  out << "| Created | " << base::formatDisplay(issue.CreatedAt) << " |\n";
  if (!issue.Body.empty()) out << "\n---\n\n" << issue.Body << "\n";
}

}  // namespace

void addIssueCommands(cmd::Command& root) {
  auto& issue = root.addCommand(std::make_unique<cmd::Command>("issue [number]", "Manage issues"));
  issue.args = cmd::Args::atMost(1);
  issue.run = showOrHelp(issueShowRun);

  addListWithTwin(issue, "List issues", "issues", issueListRun, addIssueListFlags);

  auto& show = issue.addCommand(std::make_unique<cmd::Command>("show <number>", "Show issue details"));
  show.aliases = {"view"};
  show.args = cmd::Args::exactly(1);
  show.run = withArgument(issueShowRun);
}

}  // namespace vorl::cli
