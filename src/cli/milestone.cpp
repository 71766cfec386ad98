/*
 * Builds the `milestone` command group and carries out its subcommands. addMilestoneCommands binds
 * flags and completions to the run functions; a run function takes the client from its Context,
 * has its request sent and prints the outcome. Commands that act on one milestone first pass their
 * argument through resolveMilestoneObj, so title and id work alike and later requests use the
 * numeric ID. Creating and editing share dueOnFromDate, which refuses a malformed date before the
 * change is sent.
 */
#include "cli/milestone.h"

#include <memory>
#include <optional>
#include <vector>

#include "api/milestones.h"
#include "base/error.h"
#include "base/integer.h"
#include "base/quote.h"
#include "base/tabwriter.h"
#include "base/timefmt.h"
#include "cli/browser.h"
#include "cli/completion.h"
#include "cli/global.h"
#include "cli/group.h"
#include "cli/root.h"

namespace vorl::cli {
namespace {

// `state` has no default here and is bound by addStateFlag; the 20 in `limit` matches the default
// given to the --limit flag.
struct MilestoneListOptions {
  std::string state;
  int64_t limit = 20;
};

// Plain strings suffice because an empty description or due date means the field is left out of
// the request.
struct MilestoneCreateOptions {
  std::string title;
  std::string description;
  std::string due;
};

/// A flag given with an empty value still counts; an empty due date is refused, not cleared.
struct MilestoneEditOptions {
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<std::string> due;
  std::optional<std::string> state;
};

/// The due date as the server wrote it, date part only, or "-".
std::string dueText(const api::Milestone& m) { return m.DueOn ? base::formatDate(*m.DueOn) : "-"; }

// Rows are printed by the callback given to fetchAndShow. An empty list writes a notice on err and
// nothing on out, so piped output stays free of prose.
void milestoneListRun(Context& ctx, const MilestoneListOptions& o) {
  fetchAndShow<std::vector<api::Milestone>>(
      ctx, api::listMilestones(ctx.client(), o.state, o.limit), [&](const auto& milestones) {
        if (milestones.empty()) {
          ctx.err() << "No " << o.state << " milestones.\n";
          return;
        }
        const Palette palette = ctx.palette();
        base::TabWriter table(ctx.out());
        for (const auto& m : milestones) {
          table << std::to_string(m.ID) << "\t" << palette.coloredState(m.State) << "\t" << m.Title
                << "\tdue:" << dueText(m) << "\t" << std::to_string(m.OpenIssues) << " open / "
                << std::to_string(m.ClosedIssues) << " closed\n";
        }
        table.flush();
      });
}

// The argument is resolved once for both paths. With --web the ID found goes into the page
// address; otherwise the found record and a request for the same ID are handed to showOrPrintJSON
// together with the table renderer.
void milestoneShowRun(Context& ctx, const ShowOptions& o, const Args& args) {
  const bool web = wantsWeb(ctx, o.web);
  api::Client& client = ctx.client();
  const api::Milestone found = resolveMilestoneObj(client, args[0]);
  if (web) return showInBrowser(ctx, ctx.repository().info.PageURL({"milestone", std::to_string(found.ID)}));
  showOrPrintJSON(ctx, found, api::getMilestone(client, found.ID), [&](const api::Milestone& m) {
    writeFieldTable(ctx.out(), m.Title,
                    {{"ID", std::to_string(m.ID)},
                     {"State", ctx.palette().coloredState(m.State)},
                     {"Due", dueText(m)},
                     {"Open issues", std::to_string(m.OpenIssues)},
                     {"Closed issues", std::to_string(m.ClosedIssues)}},
                    m.Description);
  });
}

void milestoneCreateRun(Context& ctx, const MilestoneCreateOptions& o) {
  nlohmann::json fields = nlohmann::json::object();
  fields["title"] = o.title;
  // Skipped when empty: without --description the key is absent from the JSON, rather than sent as
  // an empty text.
  if (!o.description.empty()) fields["description"] = o.description;
  if (!o.due.empty()) fields["due_on"] = dueOnFromDate(o.due);
  api::Client& client = ctx.client();
  const auto created = api::fetch<api::Milestone>(client, api::createMilestone(client, fields));
  ctx.out() << "Created milestone " << created.ID << ": " << created.Title << "\n";
}

// Sends only the fields whose flags were given: `--title Beta --description ""` yields
// {"title":"Beta","description":""}, leaving due date and state unmentioned. The milestone is
// resolved first, so an unknown title is reported even when no flag was given.
void milestoneEditRun(Context& ctx, const MilestoneEditOptions& o, const Args& args) {
  api::Client& client = ctx.client();
  const api::Milestone m = resolveMilestoneObj(client, args[0]);
  nlohmann::json changes = nlohmann::json::object();
  const std::pair<const char*, const std::optional<std::string>*> fields[] = {
      {"title", &o.title}, {"description", &o.description}, {"state", &o.state}};
  for (const auto& [key, value] : fields) {
    if (*value) changes[key] = **value;
  }
  // Kept out of the loop because the date has to be converted before sending.
  if (o.due) changes["due_on"] = dueOnFromDate(*o.due);
  if (changes.empty()) throw base::Error("no changes specified");
  const auto updated = api::fetch<api::Milestone>(client, api::editMilestone(client, m.ID, changes));
  ctx.out() << "Updated milestone " << updated.ID << ": " << updated.Title << " [" << updated.State << "]\n";
}

void milestoneCloseRun(Context& ctx, const Args& args) {
  api::Client& client = ctx.client();
  const api::Milestone m = resolveMilestoneObj(client, args[0]);
  const auto closing = nlohmann::json::object({{"state", "closed"}});
  const auto updated = api::fetch<api::Milestone>(client, api::editMilestone(client, m.ID, closing));
  ctx.out() << "Closed milestone " << updated.ID << ": " << updated.Title << "\n";
}

// The record is read before the deletion because the final message takes its ID and title from
// there, not from the deletion's reply.
void milestoneDeleteRun(Context& ctx, const Args& args) {
  api::Client& client = ctx.client();
  const api::Milestone m = resolveMilestoneObj(client, args[0]);
  api::checkedBody(client.Send(api::deleteMilestone(client, m.ID)));
  ctx.out() << "Deleted milestone " << m.ID << ": " << m.Title << "\n";
}

}  // namespace

// Text that parses as an integer is treated as an ID and not compared with titles: "2024" asks for
// milestone 2024 even if another milestone bears that title. Other text is compared
// case-sensitively with the titles of one listing, requested with a limit of 50 and all states,
// and the first equal title wins.
api::Milestone resolveMilestoneObj(api::Client& client, const std::string& text) {
  if (const std::optional<int64_t> id = base::parseInt64(text)) {
    return api::fetch<api::Milestone>(client, api::getMilestone(client, *id));
  }
  for (const auto& m : api::fetch<std::vector<api::Milestone>>(client, api::listMilestones(client, "all", 50))) {
    if (m.Title == text) return m;
  }
  throw base::Error("milestone " + base::quote(text) + " not found");
}

// Midnight UTC is appended once the date has passed the check: "2025-03-09" becomes
// "2025-03-09T00:00:00Z".
std::string dueOnFromDate(std::string_view date) {
  if (!base::isCalendarDate(date)) {
    throw base::Error("invalid due date " + base::quote(date) + ": expected YYYY-MM-DD");
  }
  return std::string(date) + "T00:00:00Z";
}

void addMilestoneCommands(cmd::Command& root, const Session& session) {
  auto& group = root.addCommand(std::make_unique<cmd::Command>("milestone", "Manage milestones"));
  addListWithTwin<MilestoneListOptions>(group, session, "List milestones", "milestones", milestoneListRun,
                                        [](cmd::Command& c, MilestoneListOptions& o) {
                                          addStateFlag(c, &o.state);
                                          c.flags().intVar(&o.limit, "limit", 0, 20, "max number of results");
                                        });

  auto& show = addCommand<ShowOptions>(group, session, "show <title|id>", "Show milestone details", milestoneShowRun,
                                       defineShowFlags);
  show.args = cmd::Args::exactly(1);
  show.validArgsFunction = completeMilestonesAll(session);

  auto& create = addCommand<MilestoneCreateOptions>(
      group, session, "create", "Create a milestone", milestoneCreateRun,
      [](cmd::Command& c, MilestoneCreateOptions& o) {
        c.flags().stringVar(&o.title, "title", 0, "", "milestone title");
        c.flags().stringVar(&o.description, "description", 0, "", "milestone description");
        c.flags().stringVar(&o.due, "due", 0, "", "due date (YYYY-MM-DD)");
      });
  create.markFlagRequired("title");

  auto& edit = addCommand<MilestoneEditOptions>(
      group, session, "edit <title|id>", "Edit a milestone", milestoneEditRun,
      [](cmd::Command& c, MilestoneEditOptions& o) {
        c.flags().optionalStringVar(&o.title, "title", 0, "new title");
        c.flags().optionalStringVar(&o.description, "description", 0, "new description");
        c.flags().optionalStringVar(&o.due, "due", 0, "new due date (YYYY-MM-DD)");
        c.flags().optionalStringVar(&o.state, "state", 0, "new state (open, closed)");
        c.registerFlagCompletion("state", completeEnum({"open", "closed"}));
      });
  edit.args = cmd::Args::exactly(1);
  edit.validArgsFunction = completeMilestonesAll(session);

  auto& close = addCommand(group, session, "close <title|id>", "Close a milestone", milestoneCloseRun);
  close.args = cmd::Args::exactly(1);
  // Completion draws on completeMilestones, for the first argument only, while `show`, `edit` and
  // `delete` use completeMilestonesAll. Only the suggestions differ, since milestoneCloseRun
  // resolves titles in all states.
  close.validArgsFunction = firstArgOnly(completeMilestones(session));
  auto& del = addCommand(group, session, "delete <title|id>", "Delete a milestone", milestoneDeleteRun);
  del.args = cmd::Args::exactly(1);
  del.validArgsFunction = completeMilestonesAll(session);
}

}  // namespace vorl::cli
