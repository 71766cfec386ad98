/*
 * Registers the `issue` command group and runs its list and show commands. Both can divert to a
 * browser page; otherwise they hand a request and a callback to fetchAndShow, and the callback
 * renders the decoded answer. The list run checks its options first and turns a milestone name
 * into the id that the query carries. addIssueCommands binds both runs to the group and then hangs
 * the remaining issue subcommands under it.
 */
#include "api/issues.h"
#include "api/milestones.h"
#include "base/timefmt.h"
#include "cli/browser.h"
#include "cli/completion.h"
#include "cli/global.h"
#include "cli/group.h"
#include "cli/issue_rows.h"
#include "cli/match.h"
#include "cli/root.h"
#include "cli/subcommands.h"
#include "cli/template_session.h"
#include "cli/validators.h"

namespace vorl::cli {
namespace {

void issueListRun(Context& ctx, const ListOptions& o) {
  // Tested before the browser check, so when both apply it is globalListRun that sees o.web and
  // decides.
  if (isGlobal(o)) return globalListRun(ctx, o, ListKind::Issues);
  if (wantsWeb(ctx, o.web)) return openListPage(ctx, "issues", o.state);
  api::Client& client = ctx.client();
  // Page, sort and since are checked ahead of the milestone lookup, so a rejected value costs no
  // request.
  checkPage(o.page);
  const std::string sort = checkedServerSort(o.sort);
  if (!o.since.empty()) checkSince(o.since);
  // Stays 0 when no milestone was asked for, and the query then carries 0.
  int64_t milestoneID = 0;
  if (!o.milestone.empty()) {
    std::vector<api::Milestone> open;
    try {
      // Only open milestones are fetched, so the name of a closed one has nothing here to match.
      open = api::fetch<std::vector<api::Milestone>>(client, api::listMilestones(client, "open", 50));
    } catch (const std::exception& e) {
      // Names the step, so that a failed lookup is not mistaken for a failure of the issue listing
      // itself.
      throw base::wrap("fetching milestones", e);
    }
    milestoneID = resolveMilestone(o.milestone, open, false, ctx.err(), ctx.errPalette().on());
  }
  // The values are positional and must follow the field order of api::IssueQuery. An unset
  // assignee goes in as an empty string.
  const api::IssueQuery query{o.state, o.limit, o.labels, o.assignee.value_or(""), o.since, milestoneID, sort, o.page};
  fetchAndShow<std::vector<api::Issue>>(ctx, api::listIssues(client, query), [&](const auto& issues) {
    if (issues.empty()) {
      // The notice goes to err(), which leaves out() empty for a script that reads the rows.
      ctx.err() << "No " << o.state << " issues.\n";
      return;
    }
    writeIssueRows(ctx.out(), ctx.palette(), client, issues);
  });
}

void issueShowRun(Context& ctx, const std::string& number, const ShowOptions& o) {
  if (wantsWeb(ctx, o.web)) {
    return openRecordPage<api::Issue>(ctx, api::getIssue(ctx.client(), number), {"issues", number});
  }
  fetchAndShow<api::Issue>(ctx, api::getIssue(ctx.client(), number), [&](const api::Issue& issue) {
    const Palette palette = ctx.palette();
    // Left unset when the issue has no assignee or labels, so the table receives "no value"
    // instead of an empty string or a bare "@".
    std::optional<std::string> assignee, labels;
    if (issue.Assignee) assignee = "@" + palette.coloredAuthor(issue.Assignee->Login);
    if (!issue.Labels.empty()) labels = api::LabelNames(issue.Labels);
    writeFieldTable(ctx.out(), "#" + std::to_string(issue.Number) + " " + issue.Title,
                    {{"State", palette.coloredState(issue.State)},
                     {"Author", "@" + palette.coloredAuthor(issue.User.Login)},
                     {"Assignee", assignee},
                     {"Labels", labels},
                     {"Created", base::formatDisplay(issue.CreatedAt)}},
                    issue.Body);
  });
}

}  // namespace

void addIssueCommands(cmd::Command& root, const Session& session) {
  auto& issue = addGroupWithShow(root, session, "issue", "Manage issues", "Show issue details", issueShowRun,
                                 "issue number", completeIssues(session), "issues");
  // Relies on addGroupWithShow having registered "show" just above, since the result of findChild
  // is dereferenced directly. The assignment replaces the whole alias list.
  issue.findChild("show")->aliases = {"view"};

  // The callback captures session by reference, so session must outlive every use of it.
  addListWithTwin<ListOptions>(issue, session, "List issues", "issues", issueListRun,
                               [&session](cmd::Command& c, ListOptions& o) { defineListFlags(c, o, ListKind::Issues, session); });

  addIssueCommentCommands(issue, session);
  addIssueDeadlineCommand(issue, session);
  addIssueDeleteCommand(issue, session);
  addIssueLabelCommands(issue, session);
  addIssuePinCommands(issue, session);
  addIssueCreateCommand(issue, session);
  addIssueEditCommand(issue, session);
}

}  // namespace vorl::cli
