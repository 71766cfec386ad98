/*
 * Lists issues and shows a single one. Each command is split in two: a call function turns options
 * and arguments into a request, and a render function prints the parsed answer. A call function
 * returns nullopt when it has opened a web page instead, which leaves nothing to render. Listing
 * also has a global mode, and both halves test for it in the same way so that request and output
 * match.
 */
#include "api/issues.h"
#include "api/milestones.h"
#include "base/timefmt.h"
#include "cli/browser/browser.h"
#include "cli/completion/completion.h"
#include "cli/listing/list_flags.h"
#include "cli/browser/show_group.h"
#include "cli/issue/rows.h"
#include "cli/names/match.h"
#include "cli/core/families.h"
#include "cli/editor/template_session.h"
#include "cli/core/validators.h"

namespace vorl::cli {
namespace {

// The order matters: the global listing leaves before the repository is used, and the web page
// opens before page, sort and since are checked, so those checks apply to the repository request
// only.
std::optional<Call> issueListCall(Context& ctx, const ListOptions& o, const Args&) {
  if (isGlobal(o)) return globalListCall(ctx, o, ListKind::Issues);
  if (wantsWeb(ctx, o.web)) {
    // Only the state filter is carried over to the page; the remaining options are not passed.
    openListPage(ctx, "issues", o.state);
    return std::nullopt;
  }
  api::Client& client = ctx.client();
  checkPage(o.page);
  const std::string sort = checkedServerSort(o.sort);
  if (!o.since.empty()) checkSince(o.since);
  // Stays 0 when no --milestone is given, and the query is built with that value.
  int64_t milestoneID = 0;
  if (!o.milestone.empty()) {
    std::vector<api::Milestone> open;
    try {
      // The option holds a name but the query takes an ID, so filtering by milestone costs an
      // extra request before the listing itself.
      open = api::fetch<std::vector<api::Milestone>>(client, api::listMilestones(ctx.repo(), "open", 50));
    } catch (const std::exception& e) {
      throw base::wrap("fetching milestones", e);
    }
    milestoneID = resolveMilestone(o.milestone, open, false, ctx.err(), ctx.errPalette().on());
  }
  const api::IssueQuery query{o.state, o.limit, o.labels, o.assignee.value_or(""), o.since, milestoneID, sort, o.page};
  return Call{api::listIssues(ctx.repo(), query), ""};
}

void renderIssueList(Context& ctx, const api::IssueSearch& found, const ListOptions& o, const Args&) {
  // Must use the same test as issueListCall, since the answer then comes from the global request.
  if (isGlobal(o)) return renderGlobalList(ctx, found, o, ListKind::Issues);
  if (found.Issues.empty()) {
    // Goes to the error stream, so piped output stays empty when there are no rows.
    ctx.err() << "No " << o.state << " issues.\n";
    return;
  }
  writeIssueRows(ctx.out(), ctx.palette(), ctx.repo(), found.Issues);
}

std::optional<Call> issueShowCall(Context& ctx, const ShowOptions& o, const Args& args) {
  // Built before the choice because both paths need it: one returns it, the other hands it to
  // openRecordPage.
  const api::Request request = api::getIssue(ctx.repo(), args[0]);
  if (!wantsWeb(ctx, o.web)) return Call{request, ""};
  openRecordPage<api::Issue>(ctx, request, {"issues", args[0]});
  return std::nullopt;
}

void renderIssue(Context& ctx, const api::Issue& issue, const ShowOptions&, const Args&) {
  const Palette palette = ctx.palette();
  // Both stay unset when the issue has no assignee or no labels, and are passed to the table in
  // that state.
  std::optional<std::string> assignee, labels;
  if (issue.Assignee) assignee = "@" + palette.coloredAuthor(issue.Assignee->Login);
  if (!issue.Labels.empty()) labels = api::joinedLabelNames(issue.Labels);
  writeFieldTable(ctx.out(), "#" + std::to_string(issue.Number) + " " + issue.Title,
                  {{"State", palette.coloredState(issue.State)},
                   {"Author", "@" + palette.coloredAuthor(issue.User.Login)},
                   {"Assignee", assignee},
                   {"Labels", labels},
                   {"Created", base::formatDisplay(issue.CreatedAt)}},
                  issue.Body);
}

}  // namespace

CommandTable issueCommands() {
  return {
      showGroup("", "issue [number]", "Manage issues", "issues",
                CommandDecl<ShowOptions, api::Issue>{
                    .use = "show <number>",
                    .shortText = "Show issue details",
                    .json = JsonRule::ServerAnswer,
                    .args = cmd::Args::exactly(1),
                    .validators = {numberArg("issue number")},
                    .complete = completeIssues,
                    .flags = defineShowFlags,
                    .call = issueShowCall,
                    .render = renderIssue,
                    .aliases = {"view"},
                }),
      listWithTwin("issue", "issues",
                   CommandDecl<ListOptions, api::IssueSearch>{
                       .use = "list",
                       .shortText = "List issues",
                       .json = JsonRule::ServerAnswer,
                       .flags = [](cmd::Command& c, ListOptions& o) { defineListFlags(c, o, ListKind::Issues); },
                       .flagCompletion = listFlagCompletion(ListKind::Issues),
                       .call = issueListCall,
                       .render = renderIssueList,
                   }),
  };
}

}  // namespace vorl::cli
