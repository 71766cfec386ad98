#include "cli/milestone.h"

#include <memory>
#include <vector>

#include "base/error.h"
#include "base/integer.h"
#include "base/quote.h"
#include "base/tabwriter.h"
#include "base/timefmt.h"
#include "base/url.h"
#include "cli/client.h"
#include "cli/group.h"
#include "cli/fixed_completion.h"
#include "cli/output.h"
#include "cli/root.h"
#include "cli/state.h"

namespace vorl::cli {
namespace {

/// The due date as the server wrote it, date part only, or "-".
std::string dueText(const api::Milestone& m) { return m.DueOn ? base::formatDate(*m.DueOn) : "-"; }

std::string milestonePath(const api::Client& client, int64_t id) {
  return client.repoPath("/milestones/" + std::to_string(id));
}

void milestoneListRun(cmd::Command& c) {
  api::Client client = newClient();
  const std::string state = c.getString("state");
  const std::string path = client.repoPath("/milestones?state=" + base::queryEscape(state) +
                                           "&limit=" + std::to_string(c.getInt("limit")));
  if (jsonOutput()) {
    writeJSON(client.Do("GET", path), c.out());
    return;
  }
  const auto milestones = api::Result<std::vector<api::Milestone>>(client.Do("GET", path));
  if (milestones.empty()) {
    c.err() << "No " << state << " milestones.\n";
    return;
  }
  base::TabWriter table(c.out());
  for (const auto& m : milestones) {
    table << std::to_string(m.ID) << "\t" << coloredStateTabwriter(m.State) << "\t" << m.Title
          << "\tdue:" << dueText(m) << "\t" << std::to_string(m.OpenIssues) << " open / "
          << std::to_string(m.ClosedIssues) << " closed\n";
  }
  table.flush();
}

void milestoneShowRun(cmd::Command& c, const std::string& text) {
  api::Client client = newClient();
  const api::Milestone m = resolveMilestoneObj(client, text);
  if (jsonOutput()) {
    writeJSON(client.Do("GET", milestonePath(client, m.ID)), c.out());
    return;
  }
  std::ostream& out = c.out();
  out << "# " << m.Title << "\n\n"
      << "| Field | Value |\n|-------|-------|\n"
      << "| ID | " << m.ID << " |\n"
      << "| State | " << coloredState(m.State) << " |\n"
      << "| Due | " << dueText(m) << " |\n"
      << "| Open issues | " << m.OpenIssues << " |\n"
      << "| Closed issues | " << m.ClosedIssues << " |\n";
  if (!m.Description.empty()) out << "\n---\n\n" << m.Description << "\n";
}

void milestoneCreateRun(cmd::Command& c) {
  api::Client client = newClient();
  nlohmann::json fields = nlohmann::json::object();
  fields["title"] = c.getString("title");
  if (const std::string description = c.getString("description"); !description.empty()) {
    fields["description"] = description;
  }
  if (const std::string due = c.getString("due"); !due.empty()) fields["due_on"] = dueOnFromDate(due);
  const api::Milestone created = client.CreateMilestone(fields);
  c.out() << "Created milestone " << created.ID << ": " << created.Title << "\n";
}

void milestoneEditRun(cmd::Command& c, const std::string& text) {
  api::Client client = newClient();
  const api::Milestone m = resolveMilestoneObj(client, text);
  // A flag given with an empty value still counts; an empty due date is refused, not cleared.
  nlohmann::json changes = nlohmann::json::object();
  for (const char* flag : {"title", "description", "state"}) {
    if (c.changed(flag)) changes[flag] = c.getString(flag);
  }
  if (c.changed("due")) changes["due_on"] = dueOnFromDate(c.getString("due"));
  if (changes.empty()) throw base::Error("no changes specified");
  const api::Milestone updated = client.UpdateMilestone(m.ID, changes);
  c.out() << "Updated milestone " << updated.ID << ": " << updated.Title << " [" << updated.State << "]\n";
}

void milestoneCloseRun(cmd::Command& c, const std::string& text) {
  api::Client client = newClient();
  const api::Milestone m = resolveMilestoneObj(client, text);
  const api::Milestone updated = client.UpdateMilestone(m.ID, nlohmann::json::object({{"state", "closed"}}));
  c.out() << "Closed milestone " << updated.ID << ": " << updated.Title << "\n";
}

void milestoneDeleteRun(cmd::Command& c, const std::string& text) {
  api::Client client = newClient();
  const api::Milestone m = resolveMilestoneObj(client, text);
  client.DeleteMilestone(m.ID);
  c.out() << "Deleted milestone " << m.ID << ": " << m.Title << "\n";
}

/// The flags of `list` and its top-level twin `milestones`.
void addMilestoneListFlags(cmd::Command& list) {
  list.flags().stringFlag("state", 0, "open", "filter by state (open, closed, all)");
  list.flags().intFlag("limit", 0, 20, "max number of results");
  list.registerFlagCompletion("state", completeFixed({"open", "closed", "all"}));
}

/// A command taking exactly one milestone title or id.
cmd::Command& addByTitle(cmd::Command& group, const std::string& use, const std::string& shortText,
                         ArgumentHandler run) {
  auto& command = group.addCommand(std::make_unique<cmd::Command>(use, shortText));
  command.args = cmd::Args::exactly(1);
  command.run = withArgument(std::move(run));
  return command;
}

}  // namespace

api::Milestone resolveMilestoneObj(api::Client& client, const std::string& text) {
  if (const std::optional<int64_t> id = base::parseInt64(text)) return client.FetchMilestone(*id);
  for (const auto& m : client.FetchMilestones("all")) {
    if (m.Title == text) return m;
  }
  throw base::Error("milestone " + base::quote(text) + " not found");
}

std::string dueOnFromDate(std::string_view date) {
  if (!base::isCalendarDate(date)) {
    throw base::Error("invalid due date " + base::quote(date) + ": expected YYYY-MM-DD");
  }
  return std::string(date) + "T00:00:00Z";
}

void addMilestoneCommands(cmd::Command& root) {
  auto& group = root.addCommand(std::make_unique<cmd::Command>("milestone", "Manage milestones"));
  addListWithTwin(group, "List milestones", "milestones", milestoneListRun, addMilestoneListFlags);

  addByTitle(group, "show <title|id>", "Show milestone details", milestoneShowRun);

  auto& create = group.addCommand(std::make_unique<cmd::Command>("create", "Create a milestone"));
  create.flags().stringFlag("title", 0, "", "milestone title");
  create.flags().stringFlag("description", 0, "", "milestone description");
  create.flags().stringFlag("due", 0, "", "due date (YYYY-MM-DD)");
  create.markFlagRequired("title");
  create.run = [](cmd::Command& c, const std::vector<std::string>&) { milestoneCreateRun(c); };

  auto& edit = addByTitle(group, "edit <title|id>", "Edit a milestone", milestoneEditRun);
  edit.flags().stringFlag("title", 0, "", "new title");
  edit.flags().stringFlag("description", 0, "", "new description");
  edit.flags().stringFlag("due", 0, "", "new due date (YYYY-MM-DD)");
  edit.flags().stringFlag("state", 0, "", "new state (open, closed)");
  edit.registerFlagCompletion("state", completeFixed({"open", "closed"}));

  addByTitle(group, "close <title|id>", "Close a milestone", milestoneCloseRun);
  addByTitle(group, "delete <title|id>", "Delete a milestone", milestoneDeleteRun);
}

}  // namespace vorl::cli
