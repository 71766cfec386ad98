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
#include "cli/output.h"
#include "cli/root.h"
#include "cli/state.h"

namespace vorl::cli {
namespace {

// A merged pull request is shown as "merged", whatever its state says.
std::string displayState(const api::PullRequest& pr) { return pr.MergedAt ? "merged" : pr.State; }

void addPRListFlags(cmd::Command& c) {
  auto& f = c.flags();
  f.stringFlag("state", 0, "open", "filter by state (open, closed, all)");
  f.intFlag("limit", 0, 20, "max number of results");
  f.intFlag("page", 0, 1, "page number (>= 1)");
  c.registerFlagCompletion("state", completeFixed({"open", "closed", "all"}));
  addGlobalListFlags(c, ListKind::Pulls);
}

void prListRun(cmd::Command& c) {
  if (isGlobal(c)) {
    globalListRun(c, ListKind::Pulls);
    return;
  }
  const std::string state = c.getString("state");
  const int64_t limit = c.getInt("limit");
  const int64_t page = c.getInt("page");
  if (page < 1) throw base::Error("page must be >= 1");

  api::Client client = newClient();
  const std::string path = client.repoPath(
      "/pulls?" + base::encodeQuery({{"state", state}, {"limit", std::to_string(limit)}, {"page", std::to_string(page)}}));
  if (jsonOutput()) {
    writeJSON(client.Do("GET", path), c.out());
    return;
  }
  const auto pulls = api::Result<std::vector<api::PullRequest>>(client.Do("GET", path));
  if (pulls.empty()) {
    c.err() << "No " << state << " pull requests.\n";
    return;
  }
  base::TabWriter tw(c.out());
  for (const auto& pr : pulls) {
    tw.write("#" + std::to_string(pr.Number) + "\t" + coloredStateTabwriter(displayState(pr)) + "\t" + pr.Title +
             "\t" + pr.Base.Ref + " \u2190 " + pr.Head.Ref + "\t" + client.Owner + "/" + client.Repo + "@" +
             coloredAuthorTabwriter(pr.User.Login) + "\t" + renderLabels(pr.Labels, true) + "\n");
  }
  tw.flush();
}

void prShowRun(cmd::Command& c, const std::string& number) {
  api::Client client = newClient();
  const std::string path = client.repoPath("/pulls/" + number);
  if (jsonOutput()) {
    writeJSON(client.Do("GET", path), c.out());
    return;
  }
  const auto pr = api::Result<api::PullRequest>(client.Do("GET", path));
  auto& out = c.out();
  out << "# #" << pr.Number << " " << pr.Title << "\n\n";
  out << "| Field | Value |\n|-------|-------|\n";
  out << "| State | " << coloredState(displayState(pr)) << " |\n";
  out << "| Author | @" << coloredAuthor(pr.User.Login) << " |\n";
  out << "| Branch | " << pr.Base.Ref << " \u2190 " << pr.Head.Ref << " |\n";
  out << "| Mergeable | " << (pr.Mergeable ? "true" : "false") << " |\n";
  if (!pr.Labels.empty()) out << "| Labels | " << api::LabelNames(pr.Labels) << " |\n";
  out << "| Created | " << base::formatDisplay(pr.CreatedAt) << " |\n";
  if (!pr.Body.empty()) out << "\n---\n\n" << pr.Body << "\n";
}

}  // namespace

void addPRCommands(cmd::Command& root) {
  auto& pr = root.addCommand(std::make_unique<cmd::Command>("pr [number]", "Manage pull requests"));
  pr.args = cmd::Args::atMost(1);
  pr.run = showOrHelp(prShowRun);

  addListWithTwin(pr, "List pull requests", "prs", prListRun, addPRListFlags);

  auto& show = pr.addCommand(std::make_unique<cmd::Command>("show <number>", "Show pull request details"));
  show.args = cmd::Args::exactly(1);
  show.run = withArgument(prShowRun);
}

}  // namespace vorl::cli
