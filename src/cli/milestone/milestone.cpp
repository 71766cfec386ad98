/*
 * Declares the milestone commands as a table whose entries separate building a request from
 * printing its answer. The milestone call functions read options and arguments, resolve a title to
 * an ID where needed and return the request for the runner; the lookups are sent on the spot.
 * Render functions receive the parsed milestone or list and write to the Context's streams, while
 * `delete` carries its message along with the request. `show` returns an empty optional once it
 * has opened the browser, as no request is left to make. Due dates pass through dueOnFromDate on
 * create and edit.
 */
#include "cli/core/common_flags.h"
#include "cli/milestone/milestone.h"

#include <memory>
#include <optional>
#include <vector>

#include "api/milestones.h"
#include "base/error.h"
#include "base/integer.h"
#include "base/quote.h"
#include "base/tabwriter.h"
#include "base/timefmt.h"
#include "cli/browser/browser.h"
#include "cli/completion/completion.h"
#include "cli/listing/list_flags.h"
#include "cli/browser/show_group.h"
#include "cli/core/runner.h"
#include "cli/core/families.h"

namespace vorl::cli {
namespace {

struct MilestoneListOptions {
  std::string state;
  int64_t limit = 20;
};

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

/// Renders a milestone change's answer as "<verb> milestone <id>: <title>".
CommandDecl<NoOptions, api::Milestone>::RecordStep reportMilestone(std::string verb) {
  // The lambda keeps its own copy of `verb`, because it runs after reportMilestone has returned
  // and its parameter is gone.
  return [verb](Context& ctx, const api::Milestone& m, const NoOptions&, const Args&) {
    ctx.out() << verb << " milestone " << m.ID << ": " << m.Title << "\n";
  };
}

// `o.state` is needed only for the notice, which repeats the filter: with state "open" and no
// rows, err gets "No open milestones." and out stays empty.
void renderMilestones(Context& ctx, const std::vector<api::Milestone>& milestones, const MilestoneListOptions& o,
                      const Args&) {
  if (milestones.empty()) {
    ctx.err() << "No " << o.state << " milestones.\n";
    return;
  }
  const Palette palette = ctx.palette();
  base::TabWriter table(ctx.out());
  for (const auto& m : milestones) {
    table << std::to_string(m.ID) << "\t" << palette.coloredState(m.State) << "\t" << m.Title << "\tdue:" << dueText(m)
          << "\t" << std::to_string(m.OpenIssues) << " open / " << std::to_string(m.ClosedIssues) << " closed\n";
  }
  table.flush();
}

// Chooses between three paths: with --web the page is opened and no call is returned; a numeric
// argument becomes a single direct request; a title is looked up, and the record found travels
// along with the request for its ID.
std::optional<CallFor<api::Milestone>> milestoneShowCall(Context& ctx, const ShowOptions& o, const Args& args) {
  api::Client& client = ctx.client();
  if (wantsWeb(ctx, o.web)) {
    const api::Milestone found = resolveMilestoneObj(client, ctx.repo(), args[0]);
    showInBrowser(ctx, ctx.pageURL({"milestone", std::to_string(found.ID)}));
    return std::nullopt;
  }
  // "12" goes straight into the request without a lookup, so an unknown ID shows up only when the
  // call is carried out.
  if (const std::optional<int64_t> id = base::parseInt64(args[0])) return Call{api::getMilestone(ctx.repo(), *id), ""};
  // Found by title in the listing: shown from there; only --json reads the record itself.
  api::Milestone found = resolveMilestoneObj(client, ctx.repo(), args[0]);
  return CallFor<api::Milestone>(Call{.request = api::getMilestone(ctx.repo(), found.ID)}, std::move(found));
}

void renderMilestone(Context& ctx, const api::Milestone& m, const ShowOptions&, const Args&) {
  writeFieldTable(ctx.out(), m.Title,
                  {{"ID", std::to_string(m.ID)},
                   {"State", ctx.palette().coloredState(m.State)},
                   {"Due", dueText(m)},
                   {"Open issues", std::to_string(m.OpenIssues)},
                   {"Closed issues", std::to_string(m.ClosedIssues)}},
                  m.Description);
}

// Only `title` is put in unconditionally. With --title Beta and no other flag the body is
// {"title":"Beta"}; a malformed due date throws here, before a request exists.
std::optional<Call> milestoneCreateCall(Context& ctx, const MilestoneCreateOptions& o, const Args&) {
  nlohmann::json fields = nlohmann::json::object();
  fields["title"] = o.title;
  if (!o.description.empty()) fields["description"] = o.description;
  if (!o.due.empty()) fields["due_on"] = dueOnFromDate(o.due);
  return Call{api::createMilestone(ctx.repo(), fields), ""};
}

// Collects the given flags into a partial change: `--state closed --description ""` yields
// {"description":"","state":"closed"}, and fields without a flag stay out. The lookup comes first,
// so an unknown title is reported ahead of "no changes specified".
std::optional<Call> milestoneEditCall(Context& ctx, const MilestoneEditOptions& o, const Args& args) {
  api::Client& client = ctx.client();
  const api::Milestone m = resolveMilestoneObj(client, ctx.repo(), args[0]);
  nlohmann::json changes = nlohmann::json::object();
  // Pointers into `o` avoid copying the optionals; in the loop `*value` tests whether the flag was
  // given and `**value` reads its text.
  const std::pair<const char*, const std::optional<std::string>*> fields[] = {
      {"title", &o.title}, {"description", &o.description}, {"state", &o.state}};
  for (const auto& [key, value] : fields) {
    if (*value) changes[key] = **value;
  }
  // Handled apart from the table since the date must become a timestamp; an empty --due is still
  // set and therefore reaches the check in dueOnFromDate.
  if (o.due) changes["due_on"] = dueOnFromDate(*o.due);
  if (changes.empty()) throw base::Error("no changes specified");
  return Call{api::editMilestone(ctx.repo(), m.ID, changes), ""};
}

// Closing is an edit that sets `state` alone, so title, description and due date are not part of
// the request. The milestone's present state is not looked at.
std::optional<Call> milestoneCloseCall(Context& ctx, const NoOptions&, const Args& args) {
  api::Client& client = ctx.client();
  const api::Milestone m = resolveMilestoneObj(client, ctx.repo(), args[0]);
  return Call{api::editMilestone(ctx.repo(), m.ID, nlohmann::json::object({{"state", "closed"}})), ""};
}

// The message is composed now, from the record just looked up, because `delete` has no render step
// that could take the ID and title from an answer.
std::optional<Call> milestoneDeleteCall(Context& ctx, const NoOptions&, const Args& args) {
  api::Client& client = ctx.client();
  const api::Milestone m = resolveMilestoneObj(client, ctx.repo(), args[0]);
  return Call{api::deleteMilestone(ctx.repo(), m.ID), "Deleted milestone " + std::to_string(m.ID) + ": " + m.Title};
}

}  // namespace

// The integer test comes first, so a milestone titled "2024" can be reached by its ID but not by
// that title. When two titles are equal, the first in the server's order is returned.
api::Milestone resolveMilestoneObj(api::Client& client, const api::RepoRef& repo, const std::string& text) {
  if (const std::optional<int64_t> id = base::parseInt64(text)) {
    return api::fetch<api::Milestone>(client, api::getMilestone(repo, *id));
  }
  for (const auto& m : api::fetch<std::vector<api::Milestone>>(client, api::listMilestones(repo, "all", 50))) {
    if (m.Title == text) return m;
  }
  throw base::Error("milestone " + base::quote(text) + " not found");
}

std::string dueOnFromDate(std::string_view date) {
  if (!base::isCalendarDate(date)) {
    throw base::Error("invalid due date " + base::quote(date) + ": expected YYYY-MM-DD");
  }
  // The suffix is fixed text, so the user's own time zone plays no part: "2025-03-09" gives
  // "2025-03-09T00:00:00Z" everywhere.
  return std::string(date) + "T00:00:00Z";
}

// The options type named in a CommandDecl is the one its flags fill and its call and render steps
// receive, so the three must change together. `list` and `show` use JsonRule::ServerAnswer; the
// commands that change something use JsonRule::None.
CommandTable milestoneCommands() {
  const Completer anyMilestone = completeMilestonesAll;
  // `close` suggests from completeMilestones, and for its first argument only. Suggestions do not
  // restrict what is accepted, as milestoneCloseCall looks up titles in all states.
  const Completer openMilestone = [](const Session& s) { return firstArgOnly(completeMilestones(s)); };
  return {
      group("", "milestone", "Manage milestones"),
      listWithTwin("milestone", "milestones",
                   CommandDecl<MilestoneListOptions, std::vector<api::Milestone>>{
                       .use = "list",
                       .shortText = "List milestones",
                       .json = JsonRule::ServerAnswer,
                       .flags =
                           [](cmd::Command& c, MilestoneListOptions& o) {
                             addStateFlag(c, &o.state);
                             defineLimitFlag(c, o.limit, 20, "max number of results");
                           },
                       .call = [](Context& ctx, const MilestoneListOptions& o, const Args&) -> std::optional<Call> {
                         // `repo` and `state` are copied into the lambda, so building a page
                         // request does not depend on `ctx` or `o` still being alive.
                         const api::PageRequest pages = [repo = ctx.repo(), state = o.state](int64_t page,
                                                                                              int64_t perPage) {
                           // The two numbers swap places: the lambda receives page then page size,
                           // while listMilestones takes page size then page. Both are int64_t
                           // here, so the compiler would not notice a mix-up.
                           return api::listMilestones(repo, state, perPage, page);
                         };
                         // The page size follows the limit: `--limit 5` sets both to 5, so a page
                         // need not hold more rows than were asked for.
                         return pagedCall(ctx, ctx.client(), pages, {.limit = o.limit, .pageSize = o.limit});
                       },
                       .render = renderMilestones,
                   }),
      command("milestone", CommandDecl<ShowOptions, api::Milestone>{
                               .use = "show <title|id>",
                               .shortText = "Show milestone details",
                               .json = JsonRule::ServerAnswer,
                               .args = cmd::Args::exactly(1),
                               .complete = anyMilestone,
                               .flags = defineShowFlags,
                               .call = milestoneShowCall,
                               .render = renderMilestone,
                           }),
      command("milestone", CommandDecl<MilestoneCreateOptions, api::Milestone>{
                               .use = "create",
                               .shortText = "Create a milestone",
                               .json = JsonRule::None,
                               .flags =
                                   [](cmd::Command& c, MilestoneCreateOptions& o) {
                                     c.flags().stringVar(&o.title, "title", 0, "", "milestone title `text`");
                                     c.flags().stringVar(&o.description, "description", 0, "", "milestone description `text`");
                                     c.flags().stringVar(&o.due, "due", 0, "", "due `date` (YYYY-MM-DD)");
                                     c.markFlagRequired("title");
                                   },
                               .call = milestoneCreateCall,
                               .render = [](Context& ctx, const api::Milestone& m, const MilestoneCreateOptions&,
                                            const Args&) {
                                 ctx.out() << "Created milestone " << m.ID << ": " << m.Title << "\n";
                               },
                           }),
      command("milestone", CommandDecl<MilestoneEditOptions, api::Milestone>{
                               .use = "edit <title|id>",
                               .shortText = "Edit a milestone",
                               .json = JsonRule::None,
                               .args = cmd::Args::exactly(1),
                               .complete = anyMilestone,
                               .flags =
                                   [](cmd::Command& c, MilestoneEditOptions& o) {
                                     c.flags().optionalStringVar(&o.title, "title", 0, "new title `text`");
                                     c.flags().optionalStringVar(&o.description, "description", 0, "new description `text`");
                                     c.flags().optionalStringVar(&o.due, "due", 0, "new due `date` (YYYY-MM-DD)");
                                     c.flags().optionalStringVar(&o.state, "state", 0, "new `state` (open, closed)");
                                     // Completion offers these two words; milestoneEditCall passes
                                     // on the given text as it stands.
                                     c.registerFlagCompletion("state", completeEnum({"open", "closed"}));
                                   },
                               .call = milestoneEditCall,
                               .render = [](Context& ctx, const api::Milestone& m, const MilestoneEditOptions&,
                                            const Args&) {
                                 ctx.out() << "Updated milestone " << m.ID << ": " << m.Title << " [" << m.State
                                           << "]\n";
                               },
                           }),
      command("milestone", CommandDecl<NoOptions, api::Milestone>{
                               .use = "close <title|id>",
                               .shortText = "Close a milestone",
                               .json = JsonRule::None,
                               .args = cmd::Args::exactly(1),
                               .complete = openMilestone,
                               .call = milestoneCloseCall,
                               .render = reportMilestone("Closed"),
                           }),
      command("milestone", CommandDecl<>{
                               .use = "delete <title|id>",
                               .shortText = "Delete a milestone",
                               .json = JsonRule::None,
                               .args = cmd::Args::exactly(1),
                               .complete = anyMilestone,
                               .call = milestoneDeleteCall,
                           }),
  };
}

}  // namespace vorl::cli
