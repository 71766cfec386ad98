// `pr create`: a pull request from the current branch (or --head), from flags and piped input
// or through the pull-request template in the editor.
#include <string>
#include <vector>

#include "api/pulls.h"
#include "api/repositories.h"
#include "base/error.h"
#include "cli/completion/completion.h"
#include "cli/core/runner.h"
#include "cli/editor/template_session.h"
#include "cli/pr/fill.h"
#include "repo/branches.h"
#include "repo/git.h"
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
  bool fill = false;
  bool fillFirst = false;
  bool push = false;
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

/// Whether `head` names a branch of this repository (not "owner:branch", not a detached "HEAD").
bool isOwnBranch(const std::string& head) { return head != "HEAD" && head.find(':') == std::string::npos; }

/// The branch the pull request goes into, for reading commits: --base, else the remote's
/// default branch as the clone recorded it, else as the server says; a name git takes as a
/// branch's.
std::string baseBranch(Context& ctx, const std::string& given) {
  std::string base = given;
  if (base.empty()) {
    api::Client& client = ctx.client();
    const std::string prefix = "refs/remotes/" + client.Remote + "/";
    const std::string recorded = repo::gitOutput("", {"symbolic-ref", "--quiet", prefix + "HEAD"});
    base = recorded.starts_with(prefix)
               ? recorded.substr(prefix.size())
               : api::fetch<api::Repo>(client, api::getRepo(ctx.repo().owner, ctx.repo().name)).DefaultBranch;
  }
  repo::checkBranchName(base);
  return base;
}

/// The title and body that --fill or --fill-first make from the commits between the remote's
/// base branch and `head`.
FilledText fillText(Context& ctx, const PRCreateOptions& o, const std::string& head) {
  if (head.empty()) throw base::Error("--head is required (could not detect current branch)");
  const std::string& remote = ctx.cloneRemote("pr create --fill");
  const std::string base = baseBranch(ctx, o.base);
  const std::string remoteBase = remote + "/" + base;
  if (repo::commitOf("refs/remotes/" + remoteBase).empty()) repo::fetchRemoteBranch(remote, base);
  FilledText filled = fillFromCommits(commitsBetween(remoteBase, head), head, o.fillFirst);
  dropControlCharacters(filled, ctx.err());
  return filled;
}

/// Pushes `head` to the remote unless the remote's branch is already at the local commit.
void pushHead(Context& ctx, const std::string& remote, const std::string& head) {
  if (!isOwnBranch(head)) throw base::Error("--push needs a branch of this repository, not " + head);
  repo::checkBranchName(head);
  const std::string local = repo::commitOf("refs/heads/" + head);
  if (local.empty()) throw base::Error("--push: no local branch " + head);
  if (repo::remoteBranchCommit(remote, head) == local) return;
  ctx.err().flush();
  const bool current = repo::currentBranch(ctx.dir()) == head;
  repo::pushShowingProgress({"--set-upstream"}, remote, {(current ? "HEAD" : "refs/heads/" + head) + ":refs/heads/" + head},
                            ctx.err());
}

/// The creation of `fields`; when the server finds no head branch because it was never pushed,
/// the error says how to get it there.
Call createCall(Context& ctx, const nlohmann::json& fields) {
  const std::string head = fields.at("head").get<std::string>();
  const std::string remote = ctx.client().Remote;
  api::Request request = api::createPull(ctx.repo(), fields);
  return Call{.request = request, .send = [request, head, remote](api::Client& c) {
                const api::HttpResponse response = c.send(request);
                if ((response.status == 404 || response.status == 422) && isOwnBranch(head) &&
                    !repo::commitOf("refs/heads/" + head).empty() && !repo::remoteBranchCommit(remote, head)) {
                  throw base::Error("branch " + head + " is not on " + remote + ": push it first, or add --push");
                }
                return response;
              }};
}

/// The new pull request from the flags, or from the template edited in the editor (nothing
/// when the user left it unchanged or gave up).
std::optional<Call> prCreateCall(Context& ctx, const PRCreateOptions& o, const Args&) {
  if (o.fill && o.fillFirst) throw base::Error("--fill and --fill-first cannot be used together");
  api::Client& client = ctx.client();
  // Pushing and reading commits take this clone's remote of the repository.
  if (o.push || o.fill || o.fillFirst) ctx.cloneRemote(o.push ? "pr create --push" : "pr create --fill");
  // A detached working tree names its head "HEAD"; a repository without commits names none.
  const std::string head = o.head.empty() ? repo::currentBranch(ctx.dir()) : o.head;
  const FilledText filled = o.fill || o.fillFirst ? fillText(ctx, o, head) : FilledText{};
  // Explicit texts win over the commits'.
  const std::string title = o.title.empty() ? filled.title : o.title;
  const Terminals terminals = processTerminals();
  if (o.noEdit || !terminals.stdinIsTerminal || !o.body.empty()) {
    requireTitle(title);
    if (head.empty()) throw base::Error("--head is required (could not detect current branch)");
    if (o.push) pushHead(ctx, client.Remote, head);
    const std::string body = o.body.empty() && !filled.body.empty()
                                 ? filled.body
                                 : resolveBody(o.body, true, "vorl-pr-", ctx.in(), terminals);
    const Offers offers = fetchOffers(client, ctx.repo(), false);
    nlohmann::json fields = newPR(title, head, o.base, body);
    addLabelsAndMilestone(ctx, fields, o.labels, o.milestone, offers, false);
    return createCall(ctx, fields);
  }

  // Pushed before the editor opens: a refused push then costs no typing.
  if (o.push) pushHead(ctx, client.Remote, head);
  const Offers offers = fetchOffers(client, ctx.repo(), true);
  const Prefill prefill = prefillNew(o.labels, o.milestone, offers);
  const std::string text = buildPRTemplate(title, head, o.base, prefill.labels, prefill.milestone, filled.body,
                                           offers.labels, offers.milestones);
  const std::optional<TemplateFields> edited =
      editTemplate(ctx, "vorl-pr-", text, TemplateKind::PullRequest, offers, terminals);
  if (!edited) return std::nullopt;
  nlohmann::json fields = newPR(edited->Title, edited->Head, edited->Base, edited->Body);
  addLabelsAndMilestone(ctx, fields, edited->Labels, edited->Milestone, offers, true);
  return createCall(ctx, fields);
}

}  // namespace

CommandTable prCreateCommands() {
  return {command("pr", CommandDecl<PRCreateOptions, api::PullRequest>{
                            .use = "create",
                            .shortText = "Create a pull request",
                            .json = JsonRule::ServerAnswer,
                            .flags =
                                [](cmd::Command& c, PRCreateOptions& o) {
                                  c.flags().stringVar(&o.title, "title", 0, "", "PR title `text` (pre-fills template)");
                                  c.flags().stringVar(&o.body, "body", 0, "", "PR body `text` (pre-fills template)");
                                  c.flags().stringVar(&o.head, "head", 0, "", "source `branch` (default: current branch)");
                                  c.flags().stringVar(&o.base, "base", 0, "", "target `branch` (default: repo default)");
                                  c.flags().stringListVar(&o.labels, "label", 0,
                                                          "label `names` (repeatable, pre-fills template)");
                                  c.flags().stringVar(&o.milestone, "milestone", 0, "",
                                                      "milestone `name` (pre-fills template)");
                                  c.flags().boolVar(&o.noEdit, "no-edit", 0, false,
                                                    "skip editor, create from flags (requires --title)");
                                  c.flags().boolVar(&o.fill, "fill", 0, false,
                                                    "title and body from the commits (one commit: its message; "
                                                    "several: the branch name and their subjects)");
                                  c.flags().boolVar(&o.fillFirst, "fill-first", 0, false,
                                                    "title and body from the first commit's message");
                                  c.flags().boolVar(&o.push, "push", 0, false,
                                                    "push the head branch to the remote first");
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
