// `pr create`: a pull request from the current branch (or --head), from flags and piped input
// or through the pull-request template in the editor.
#include <string>
#include <vector>

#include "api/pulls.h"
#include "base/error.h"
#include "cli/completion/completion.h"
#include "cli/core/runner.h"
#include "cli/editor/template_session.h"
#include "repo/repo.h"

namespace vorl::cli {
namespace {

struct PRCreateOptions {
  std::string title;
  std::string body;
  std::string head;
  std::string base;
  std::vector<std::string> labels;
  std::string milestone;
  bool noEdit = false;
};

// "Created PR #7 Add login form (main ← feature/login) on origin".
std::string formatCreatedPR(const Palette& palette, const std::string& remote, const api::PullRequest& pr) {
  return palette.formatCreated("PR", pr.Number, pr.Labels, pr.Title, remote,
                               {"(" + pr.Base.Ref + " \u2190 " + pr.Head.Ref + ")"});
}

nlohmann::json newPR(const std::string& title, const std::string& head, const std::string& base,
                     const std::string& body) {
  nlohmann::json fields{{"title", title}, {"head", head}};
  if (!base.empty()) fields["base"] = base;
  if (!body.empty()) fields["body"] = body;
  return fields;
}

/// The new pull request from the flags, or from the template edited in the editor (nothing
/// when the user left it unchanged or gave up).
std::optional<Call> prCreateCall(Context& ctx, const PRCreateOptions& o, const Args&) {
  api::Client& client = ctx.client();
  // A detached working tree names its head "HEAD"; a repository without commits names none.
  const std::string head = o.head.empty() ? repo::CurrentBranch(ctx.dir()) : o.head;
  const Terminals terminals = processTerminals();
  if (o.noEdit || !terminals.stdinIsTerminal || !o.body.empty()) {
    requireTitle(o.title);
    if (head.empty()) throw base::Error("--head is required (could not detect current branch)");
    const std::string body = resolveBody(o.body, true, "vorl-pr-", ctx.in(), terminals);
    const Offers offers = fetchOffers(client, false);
    nlohmann::json fields = newPR(o.title, head, o.base, body);
    addLabelsAndMilestone(ctx, fields, o.labels, o.milestone, offers, false);
    return Call{api::createPull(client, fields), ""};
  }

  const Offers offers = fetchOffers(client, true);
  const Prefill prefill = prefillNew(o.labels, o.milestone, offers);
  const std::string text = buildPRTemplate(o.title, head, o.base, prefill.labels, prefill.milestone, "",
                                           offers.labels, offers.milestones);
  const std::optional<TemplateFields> edited =
      editTemplate(ctx, "vorl-pr-", text, TemplateKind::PullRequest, offers, terminals);
  if (!edited) return std::nullopt;
  nlohmann::json fields = newPR(edited->Title, edited->Head, edited->Base, edited->Body);
  addLabelsAndMilestone(ctx, fields, edited->Labels, edited->Milestone, offers, true);
  return Call{api::createPull(client, fields), ""};
}

}  // namespace

CommandTable prCreateCommands() {
  return {command("pr", CommandDecl<PRCreateOptions, api::PullRequest>{
                            .use = "create",
                            .shortText = "Create a pull request",
                            .json = JsonRule::ServerAnswer,
                            .flags =
                                [](cmd::Command& c, PRCreateOptions& o) {
                                  c.flags().stringVar(&o.title, "title", 0, "", "PR title (pre-fills template)");
                                  c.flags().stringVar(&o.body, "body", 0, "", "PR body (pre-fills template)");
                                  c.flags().stringVar(&o.head, "head", 0, "", "source branch (default: current branch)");
                                  c.flags().stringVar(&o.base, "base", 0, "", "target branch (default: repo default)");
                                  c.flags().stringListVar(&o.labels, "label", 0,
                                                          "label names (repeatable, pre-fills template)");
                                  c.flags().stringVar(&o.milestone, "milestone", 0, "",
                                                      "milestone name (pre-fills template)");
                                  c.flags().boolVar(&o.noEdit, "no-edit", 0, false,
                                                    "skip editor, create from flags (requires --title)");
                                },
                            .flagCompletion = templateFlagCompletion(false),
                            .call = prCreateCall,
                            .render = [](Context& ctx, const api::PullRequest& pr, const PRCreateOptions&,
                                         const Args&) {
                              ctx.out() << formatCreatedPR(ctx.palette(), ctx.client().Remote, pr) << "\n";
                            },
                        })};
}

}  // namespace vorl::cli
