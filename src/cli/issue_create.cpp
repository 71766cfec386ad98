// `issue create`: from flags and piped input, or through the issue template in the editor.
#include <string>
#include <vector>

#include "api/issues.h"
#include "cli/completion.h"
#include "cli/runner.h"
#include "cli/template_session.h"

namespace vorl::cli {
namespace {

// Labels arrive as a list from a repeatable flag, while assignees stay one comma-separated string
// until they are split for the request. Empty values mean that the flag was not given.
struct IssueCreateOptions {
  std::string title;
  std::string body;
  std::vector<std::string> labels;
  std::string milestone;
  std::string assignees;
  bool noEdit = false;
};

// Sends the new issue and prints the created line, or the server's answer under --json.
void postIssue(Context& ctx, const nlohmann::json& fields) {
  api::Client& client = ctx.client();
  fetchAndShow<api::Issue>(ctx, api::createIssue(client, fields), [&](const api::Issue& issue) {
    ctx.out() << ctx.palette().formatCreated("issue", issue.Number, issue.Labels, issue.Title, client.Remote)
              << "\n";
  });
}

// Leaves the body key out when there is no text: title "Crash" with an empty body yields an object
// holding only the title.
nlohmann::json newIssue(const std::string& title, const std::string& body) {
  nlohmann::json fields{{"title", title}};
  if (!body.empty()) fields["body"] = body;
  return fields;
}

// Takes one of two routes. With --no-edit, piped input or a non-empty --body, the issue is built
// from flags and input alone; otherwise a template opens in the editor and its fields are used.
// Both end in postIssue.
void issueCreateRun(Context& ctx, const IssueCreateOptions& o) {
  api::Client& client = ctx.client();
  const Terminals terminals = processTerminals();
  if (o.noEdit || !terminals.stdinIsTerminal || !o.body.empty()) {
    // Checked first, so a missing title fails before input is read or anything is fetched.
    requireTitle(o.title);
    // Passes true rather than the flag, because piped input or --body can lead here without
    // --no-edit and this route must not open an editor.
    const std::string body = resolveBody(o.body, true, "vorl-issue-", ctx.in(), terminals);
    const Offers offers = fetchOffers(client, false);
    nlohmann::json fields = newIssue(o.title, body);
    addLabelsAndMilestone(ctx, fields, o.labels, o.milestone, offers, false);
    if (!o.assignees.empty()) fields["assignees"] = splitList(o.assignees);
    return postIssue(ctx, fields);
  }

  // Fetched before the editor opens, because the template text is built from the offered labels
  // and milestones. The same offers serve again when the edited fields are turned into the
  // request.
  const Offers offers = fetchOffers(client, true);
  const Prefill prefill = prefillNew(o.labels, o.milestone, offers);
  const std::string text =
      buildIssueTemplate(o.title, prefill.labels, prefill.milestone, "", "", offers.labels, offers.milestones);
  const std::optional<TemplateFields> edited =
      editTemplate(ctx, "vorl-issue-", text, TemplateKind::Issue, offers, terminals);
  // No fields came back from the template, so the command ends here without creating an issue.
  if (!edited) return;
  nlohmann::json fields = newIssue(edited->Title, edited->Body);
  // Uses the labels and milestone from the edited template, not the flags. A label given with
  // --label but removed in the editor is therefore not passed on.
  addLabelsAndMilestone(ctx, fields, edited->Labels, edited->Milestone, offers, true);
  // Logins typed into the template win; the flag's serve when the line was left empty.
  if (!edited->Assignees.empty()) {
    fields["assignees"] = edited->Assignees;
  } else if (!o.assignees.empty()) {
    fields["assignees"] = splitList(o.assignees);
  }
  postIssue(ctx, fields);
}

}  // namespace

// Binds each flag to its option field and adds completion for labels, milestones and assignees.
void addIssueCreateCommand(cmd::Command& issue, const Session& session) {
  addCommand<IssueCreateOptions>(
      issue, session, "create", "Create an issue", issueCreateRun, [&session](cmd::Command& c, IssueCreateOptions& o) {
        c.flags().stringVar(&o.title, "title", 0, "", "issue title (pre-fills template)");
        c.flags().stringVar(&o.body, "body", 0, "", "issue body (pre-fills template)");
        c.flags().stringListVar(&o.labels, "label", 0, "label names (repeatable, pre-fills template)");
        c.flags().stringVar(&o.milestone, "milestone", 0, "", "milestone name (pre-fills template)");
        c.flags().stringVar(&o.assignees, "assignees", 0, "",
                            "comma-separated assignee logins (pre-fills template)");
        c.flags().boolVar(&o.noEdit, "no-edit", 0, false, "skip editor, create from flags (requires --title)");
        c.registerFlagCompletion("label", completeLabels(session));
        c.registerFlagCompletion("milestone", completeMilestones(session));
        // Wrapped for comma lists because one value can hold several logins, as in "ann,bob";
        // labels need no wrapper, as their flag is repeated instead.
        c.registerFlagCompletion("assignees", commaList(completeAssignees(session)));
      });
}

}  // namespace vorl::cli
