/*
 * Builds the `pr` command group and carries out its list and show commands. Both run functions ask
 * wantsWeb before they print anything themselves; otherwise they give fetchAndShow a request and a
 * callback that prints the decoded answer. Both take the state text from displayState, so a merged
 * pull request reads the same in the table and in the details. The other subcommands are attached
 * to the same group by their own helpers.
 */
#include "api/pulls.h"
#include "base/tabwriter.h"
#include "base/timefmt.h"
#include "cli/browser.h"
#include "cli/completion.h"
#include "cli/global.h"
#include "cli/pr_flow.h"
#include "cli/group.h"
#include "cli/root.h"
#include "cli/subcommands.h"
#include "cli/template_session.h"
#include "cli/validators.h"

namespace vorl::cli {
namespace {

// A merged pull request is shown as "merged", whatever its state says.
std::string displayState(const api::PullRequest& pr) { return pr.MergedAt ? "merged" : pr.State; }

void prListRun(Context& ctx, const ListOptions& o) {
  // A global listing leaves first, so the web and page checks below do not apply to it.
  if (isGlobal(o)) return globalListRun(ctx, o, ListKind::Pulls);
  if (wantsWeb(ctx, o.web)) return openListPage(ctx, "pulls", o.state);
  checkPage(o.page);
  api::Client& client = ctx.client();
  fetchAndShow<std::vector<api::PullRequest>>(
      ctx, api::listPulls(client, o.state, o.limit, o.page), [&](const auto& pulls) {
        // The notice goes to the error stream, so a script reading the output gets no rows instead
        // of a sentence.
        if (pulls.empty()) {
          ctx.err() << "No " << o.state << " pull requests.\n";
          return;
        }
        const Palette palette = ctx.palette();
        base::TabWriter tw(ctx.out());
        for (const auto& pr : pulls) {
          tw.write("#" + std::to_string(pr.Number) + "\t" + palette.coloredState(displayState(pr)) + "\t" +
                   pr.Title + "\t" + pr.Base.Ref + " \u2190 " + pr.Head.Ref + "\t" + client.Owner + "/" +
                   client.Repo + "@" + palette.coloredAuthor(pr.User.Login) + "\t" + palette.renderLabels(pr.Labels) +
                   "\n");
        }
        tw.flush();
      });
}

void prShowRun(Context& ctx, const std::string& number, const ShowOptions& o) {
  if (wantsWeb(ctx, o.web)) {
    return openRecordPage<api::PullRequest>(ctx, api::getPull(ctx.client(), number),
                                     {"pulls", number});
  }
  fetchAndShow<api::PullRequest>(ctx, api::getPull(ctx.client(), number), [&](const api::PullRequest& pr) {
    const Palette palette = ctx.palette();
    // Left unset when there are no labels, so the table gets an absent value and not an empty
    // string.
    std::optional<std::string> labels;
    if (!pr.Labels.empty()) labels = api::LabelNames(pr.Labels);
    writeFieldTable(ctx.out(), "#" + std::to_string(pr.Number) + " " + pr.Title,
                    {{"State", palette.coloredState(displayState(pr))},
                     {"Author", "@" + palette.coloredAuthor(pr.User.Login)},
                     {"Branch", pr.Base.Ref + " \u2190 " + pr.Head.Ref},
                     {"Mergeable", pr.Mergeable ? "true" : "false"},
                     {"Labels", labels},
                     {"Created", base::formatDisplay(pr.CreatedAt)}},
                    pr.Body);
  });
}

}  // namespace

void addPRCommands(cmd::Command& root, const Session& session) {
  auto& pr = addGroupWithShow(root, session, "pr", "Manage pull requests", "Show pull request details", prShowRun,
                              "pull request number", completePRs(session), "pulls");

  // The flag callback holds session by reference, so session must still exist whenever it runs.
  addListWithTwin<ListOptions>(pr, session, "List pull requests", "prs", prListRun,
                               [&session](cmd::Command& c, ListOptions& o) { defineListFlags(c, o, ListKind::Pulls, session); });

  addPREditCommands(pr, session);
  addPRCreateCommand(pr, session);
  addPRFlowCommands(pr, session);
}

}  // namespace vorl::cli
