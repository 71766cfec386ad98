// `issue edit <number>`: the fields named by flags, or the issue edited in its template.
// Labels travel to the issue's labels endpoint: the issue PATCH has no labels member.
#include <optional>
#include <string>
#include <vector>

#include "api/issues.h"
#include "api/labels.h"
#include "api/milestones.h"
#include "base/error.h"
#include "base/integer.h"
#include "cli/completion/completion.h"
#include "cli/browser/show_group.h"
#include "cli/names/match.h"
#include "cli/core/runner.h"
#include "cli/editor/template_session.h"
#include "cli/core/validators.h"

namespace vorl::cli {
namespace {

/// Every flag counts as given when it is on the command line, even with an empty value.
struct IssueEditOptions {
  // Absent and empty differ: an unset member leaves the field alone, while `--title ""` sends an
  // empty title.
  std::optional<std::string> title;
  std::optional<std::string> state;
  std::optional<std::string> assignees;
  std::optional<std::string> body;
  std::optional<std::vector<std::string>> labels;
  std::optional<std::string> milestone;
  // Kept apart from the other fields, because the deadline has its own request and never enters
  // IssueChanges.
  std::optional<std::string> deadline;
};

/// What one edit sends: the PATCH members, and the issue's new labels when they change.
struct IssueChanges {
  // Holds only the fields that change, so a member missing here is not mentioned to the server at
  // all.
  nlohmann::json patch = nlohmann::json::object();
  // Unset means the labels stay as they are; a set but empty vector counts as a change and is sent
  // as an empty list.
  std::optional<std::vector<int64_t>> labels;

  // A deadline is not counted here, so issueEditRun has to test for it separately.
  bool empty() const { return patch.empty() && !labels; }
};

/// The --deadline value as the deadline request takes it: empty and "none" clear (nullopt).
std::optional<std::string> deadlineDate(const std::string& value) {
  // The match is exact: "none" clears, but "None" is passed on as a date and goes through the date
  // check in flagChanges.
  if (value.empty() || value == "none") return std::nullopt;
  return value;
}

// Sends the changes (the PATCH first) and prints the issue's new number, title and state; when
// only the labels changed, the issue is read back for that line.
void sendChanges(Context& ctx, const std::string& number, const IssueChanges& changes) {
  // The caller must pass at least one change. The two requests are independent, so a PATCH that
  // succeeded stays in force if the labels request then throws.
  api::Client& client = ctx.client();
  std::optional<api::Issue> updated;
  if (!changes.patch.empty()) updated = api::fetch<api::Issue>(client, api::editIssue(ctx.repo(), number, changes.patch));
  if (changes.labels) {
    // Called only for its check of the answer; the returned body is not used.
    api::checkedBody(client.send(api::replaceIssueLabels(ctx.repo(), number, *changes.labels)));
    // Read after the labels request, and only when no PATCH answer is at hand to supply the title
    // and state.
    if (!updated) updated = api::fetch<api::Issue>(client, api::getIssue(ctx.repo(), number));
  }
  // The dereference relies on one of the two branches above having run, which callers ensure by
  // testing changes.empty() first.
  ctx.out() << "Updated issue #" << updated->Number << ": " << updated->Title << " [" << updated->State << "]\n";
}

// Turns the flags into changes without modifying the issue. Labels and milestones arrive as names
// but are sent resolved, so each of those flags costs one listing request; the other flags need
// none. A name or date that is refused throws here, before the first write.
IssueChanges flagChanges(Context& ctx, const IssueEditOptions& o) {
  IssueChanges changes;
  if (o.title) changes.patch["title"] = *o.title;
  if (o.state) changes.patch["state"] = *o.state;
  if (o.body) changes.patch["body"] = *o.body;
  if (o.assignees) changes.patch["assignees"] = splitList(*o.assignees);
  api::Client& client = ctx.client();
  if (o.labels) {
    const auto labels = api::fetch<std::vector<api::Label>>(client, api::listLabels(ctx.repo()));
    changes.labels = resolveLabels(*o.labels, labels, false, ctx.err(), ctx.errPalette().on());
  }
  if (o.milestone) {
    // Only open milestones are listed, so the name is matched against those alone.
    const auto open = api::fetch<std::vector<api::Milestone>>(client, api::listMilestones(ctx.repo(), "open", 50));
    changes.patch["milestone"] = resolveMilestone(*o.milestone, open, false, ctx.err(), ctx.errPalette().on());
  }
  // Checked before anything is sent, in this command's words.
  if (o.deadline && deadlineDate(*o.deadline)) api::deadlineWireValue(*o.deadline, "ISO 8601");
  return changes;
}

// Runs last, after any other changes were sent, so the wrapped message tells the user that it was
// this step that failed.
void setDeadline(Context& ctx, const std::string& number, const std::string& deadline) {
  const std::optional<std::string> date = deadlineDate(deadline);
  try {
    api::Client& client = ctx.client();
    api::checkedBody(client.send(api::setIssueDeadline(ctx.repo(), number, date)));
  } catch (const std::exception& e) {
    throw base::wrap("setting deadline", e);
  }
  // Shows the parsed number instead of the argument's own text; text that does not parse would be
  // shown as 0.
  const std::string shown = std::to_string(base::parseInt64(number).value_or(0));
  if (date) {
    ctx.out() << "Set deadline for issue #" << shown << " to " << *date << "\n";
  } else {
    ctx.out() << "Cleared deadline for issue #" << shown << "\n";
  }
}

// Gives zero or one login, in the list form that can be compared with the template's assignees.
std::vector<std::string> assigneeLogins(const api::Issue& issue) {
  if (!issue.Assignee) return {};
  return {issue.Assignee->Login};
}

// The changes between the issue as read and its edited template; the milestone cannot be
// removed this way, so an empty milestone line changes nothing.
IssueChanges editedChanges(Context& ctx, const api::Issue& issue, const TemplateFields& edited,
                           const Offers& offers) {
  // Each field equal to the issue as read is left out. If only the title was edited, patch holds
  // just "title" and labels stays unset, so one request is sent.
  IssueChanges changes;
  if (edited.Title != issue.Title) changes.patch["title"] = edited.Title;
  if (edited.Body != issue.Body) changes.patch["body"] = edited.Body;
  // The whole edited list is resolved, not just the names added, because the labels request
  // replaces what the issue has.
  if (edited.Labels != labelNames(issue.Labels)) changes.labels = labelIDs(ctx, edited.Labels, offers, true);
  // There is no comparison with the issue's current milestone: a filled line is sent even when it
  // names the one already set.
  if (!edited.Milestone.empty()) {
    changes.patch["milestone"] =
        resolveMilestone(edited.Milestone, offers.milestones, true, ctx.err(), ctx.errPalette().on());
  }
  // Deleting the only assignee gives an empty list, which differs from {"ann"} and is sent as an
  // empty array.
  if (edited.Assignees != assigneeLogins(issue)) changes.patch["assignees"] = edited.Assignees;
  return changes;
}

// Reads the issue, lets the user edit it as text and sends only the differences. Nothing is
// written to the server until the editor step has returned fields.
void issueEditInEditor(Context& ctx, const std::string& number, const Terminals& terminals) {
  api::Client& client = ctx.client();
  const auto issue = api::fetch<api::Issue>(client, api::getIssue(ctx.repo(), number));
  // The same offers fill the template and later resolve the edited names, so both steps work from
  // one set of labels and milestones.
  const Offers offers = fetchOffers(client, ctx.repo(), true);
  const std::vector<std::string> assignees = assigneeLogins(issue);
  const std::string text = buildIssueTemplate(issue.Title, labelNames(issue.Labels), "",
                                              assignees.empty() ? "" : assignees.front(), issue.Body,
                                              offers.labels, offers.milestones);
  const std::optional<TemplateFields> edited =
      editTemplate(ctx, "vorl-issue-edit-", text, TemplateKind::Issue, offers, terminals);
  // No fields came back, so the command ends without sending or printing anything more.
  if (!edited) return;
  const IssueChanges changes = editedChanges(ctx, issue, *edited, offers);
  if (changes.empty()) {
    ctx.out() << "No changes made.\n";
    return;
  }
  sendChanges(ctx, number, changes);
}

// Flags decide the path: with none given and a usable terminal the editor opens, otherwise the
// flags must name at least one change.
void issueEditRun(Context& ctx, const IssueEditOptions& o, const Args& args) {
  const std::string& number = args[0];
  ctx.client();
  // Without flags this makes no lookups and returns empty changes, so it can run before the editor
  // is considered.
  const IssueChanges changes = flagChanges(ctx, o);
  const bool anyFlag = o.title || o.state || o.body || o.assignees || o.labels || o.milestone || o.deadline;
  const Terminals terminals = processTerminals();
  // Any single flag, --deadline included, keeps the editor closed.
  if (!anyFlag && terminals.stdinIsTerminal && reEditEnabled(terminals)) {
    return issueEditInEditor(ctx, number, terminals);
  }
  // `--deadline` alone leaves changes empty yet is a valid edit, hence the second test.
  if (changes.empty() && !o.deadline) throw base::Error("no changes specified");
  if (!changes.empty()) sendChanges(ctx, number, changes);
  // With only `--deadline none`, sendChanges is skipped and this prints just the "Cleared
  // deadline" line.
  if (o.deadline) setDeadline(ctx, number, *o.deadline);
}

}  // namespace

CommandTable issueEditCommands() {
  return {command("issue", CommandDecl<IssueEditOptions>{
                               .use = "edit <number>",
                               .shortText = "Edit an issue",
                               .json = JsonRule::None,
                               .args = cmd::Args::exactly(1),
                               .validators = {numberArg("issue number")},
                               .complete = completeIssues,
                               .flags =
                                   [](cmd::Command& c, IssueEditOptions& o) {
                                     c.flags().optionalStringVar(&o.title, "title", 0, "new title `text`");
                                     c.flags().optionalStringVar(&o.state, "state", 0, "new `state` (open, closed)");
                                     c.flags().optionalStringVar(&o.assignees, "assignees", 0, "comma-separated assignee `logins`");
                                     c.flags().optionalStringVar(&o.body, "body", 0, "new body `text`");
                                     c.flags().optionalStringListVar(&o.labels, "label", 0, "label `names` (repeatable)");
                                     c.flags().optionalStringVar(&o.milestone, "milestone", 0, "milestone `name`");
                                     c.flags().optionalStringVar(&o.deadline, "deadline", 0,
                                                                 "deadline `date` (ISO 8601 or 'none' to clear)");
                                     // These values are only suggestions for the shell;
                                     // flagChanges forwards the state as typed.
                                     c.registerFlagCompletion("state", completeEnum({"open", "closed"}));
                                   },
                               .flagCompletion = templateFlagCompletion(true),
                               .run = issueEditRun,
                           })};
}

}  // namespace vorl::cli
