// `issue create`: from flags and piped input, or through the issue template in the editor.
#include <string>
#include <vector>

#include "api/issues.h"
#include "cli/completion/completion.h"
#include "cli/core/runner.h"
#include "cli/editor/template_session.h"

namespace vorl::cli {
namespace {

// Holds the flags for both ways of creating an issue: sent directly, or used as the starting point
// of the template. The assignees stay one string until splitList takes them apart.
struct IssueCreateOptions {
  std::string title;
  std::string body;
  std::vector<std::string> labels;
  std::string milestone;
  std::string assignees;
  bool noEdit = false;
};

// Builds the fields common to both ways. An empty body leaves the key out altogether, so the
// request does not carry an empty "body"; callers add labels, milestone and assignees to the
// returned object.
nlohmann::json newIssue(const std::string& title, const std::string& body) {
  nlohmann::json fields{{"title", title}};
  if (!body.empty()) fields["body"] = body;
  return fields;
}

/// The new issue from the flags, or from the template edited in the editor (nothing when the
/// user left it unchanged or gave up).
std::optional<Call> issueCreateCall(Context& ctx, const IssueCreateOptions& o, const Args&) {
  api::Client& client = ctx.client();
  const Terminals terminals = processTerminals();
  // Any one of these skips the template. On a terminal, `--title Crash` alone opens the editor,
  // while adding `--body text` creates the issue straight from the flags.
  if (o.noEdit || !terminals.stdinIsTerminal || !o.body.empty()) {
    // Comes first, so a missing title is reported before input is read or the offers are fetched.
    requireTitle(o.title);
    // Passes true where the comment commands pass their --no-edit flag: this branch is also
    // reached without that flag, and it must not open an editor.
    const std::string body = resolveBody(o.body, true, "vorl-issue-", ctx.in(), terminals);
    const Offers offers = fetchOffers(client, ctx.repo(), false);
    nlohmann::json fields = newIssue(o.title, body);
    addLabelsAndMilestone(ctx, fields, o.labels, o.milestone, offers, false);
    // The key is set only when logins were given. With `--assignees ana,ben` the string is split
    // into a list of two.
    if (!o.assignees.empty()) fields["assignees"] = splitList(o.assignees);
    return Call{api::createIssue(ctx.repo(), fields), ""};
  }

  // Fetched before the template is built, because its text lists the labels and milestones on
  // offer. The same offers then serve the prefill, the editing and the final fields, so all of
  // them work from one snapshot.
  const Offers offers = fetchOffers(client, ctx.repo(), true);
  const Prefill prefill = prefillNew(o.labels, o.milestone, offers);
  const std::string text =
      buildIssueTemplate(o.title, prefill.labels, prefill.milestone, "", "", offers.labels, offers.milestones);
  const std::optional<TemplateFields> edited =
      editTemplate(ctx, "vorl-issue-", text, TemplateKind::Issue, offers, terminals);
  // Returning no Call ends the command without creating anything.
  if (!edited) return std::nullopt;
  // Title and body come from the edited template and not from the flags, so changes to a prefilled
  // title take effect. Labels and milestone follow the same rule below.
  nlohmann::json fields = newIssue(edited->Title, edited->Body);
  addLabelsAndMilestone(ctx, fields, edited->Labels, edited->Milestone, offers, true);
  // Logins typed into the template win; the flag's serve when the line was left empty.
  if (!edited->Assignees.empty()) {
    // Already a list, unlike the flag's string, so it needs no splitting. The two sources are not
    // merged: with `--assignees ana` and ben typed into the template, only ben is sent.
    fields["assignees"] = edited->Assignees;
  } else if (!o.assignees.empty()) {
    fields["assignees"] = splitList(o.assignees);
  }
  return Call{api::createIssue(ctx.repo(), fields), ""};
}

}  // namespace

CommandTable issueCreateCommands() {
  return {command("issue", CommandDecl<IssueCreateOptions, api::Issue>{
                               .use = "create",
                               .shortText = "Create an issue",
                               .json = JsonRule::ServerAnswer,
                               .flags =
                                   [](cmd::Command& c, IssueCreateOptions& o) {
                                     c.flags().stringVar(&o.title, "title", 0, "", "issue title `text` (pre-fills template)");
                                     c.flags().stringVar(&o.body, "body", 0, "", "issue body `text` (pre-fills template)");
                                     // Gathers repeated flags into a vector, whereas --assignees
                                     // takes all its logins in one comma-separated value.
                                     c.flags().stringListVar(&o.labels, "label", 0,
                                                             "label `names` (repeatable, pre-fills template)");
                                     c.flags().stringVar(&o.milestone, "milestone", 0, "",
                                                         "milestone `name` (pre-fills template)");
                                     c.flags().stringVar(&o.assignees, "assignees", 0, "",
                                                         "comma-separated assignee `logins` (pre-fills template)");
                                     c.flags().boolVar(&o.noEdit, "no-edit", 0, false,
                                                       "skip editor, create from flags (requires --title)");
                                   },
                               .flagCompletion = templateFlagCompletion(true),
                               .call = issueCreateCall,
                               .render = [](Context& ctx, const api::Issue& issue, const IssueCreateOptions&,
                                            const Args&) {
                                 // Number, labels and title are taken from the server's answer, so
                                 // the line shows the issue as it was stored and not as it was
                                 // asked for.
                                 ctx.out() << ctx.palette().formatCreated("issue", issue.Number, issue.Labels,
                                                                          issue.Title, ctx.client().Remote)
                                           << "\n";
                               },
                           })};
}

}  // namespace vorl::cli
