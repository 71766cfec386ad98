/*
 * Lists pull requests and shows a single one. Each command has a call function that chooses the
 * request and a render function that writes the answer; when a web page is opened instead, the
 * call function returns nothing and no answer is rendered. Listing has a second, server-wide mode
 * whose answer has another shape, so the call and render sides both ask isGlobal about the same
 * options and must agree. Both views take the state from one helper, which lets a merge date
 * override the recorded state.
 */
#include "api/pulls.h"
#include "api/search.h"
#include "base/tabwriter.h"
#include "base/timefmt.h"
#include "cli/browser/browser.h"
#include "cli/completion/completion.h"
#include "cli/listing/list_flags.h"
#include "cli/core/families.h"
#include "cli/browser/show_group.h"
#include "cli/editor/template_session.h"
#include "cli/core/validators.h"

namespace vorl::cli {
namespace {

// A merged pull request is shown as "merged", whatever its state says.
std::string displayState(const api::PullRequest& pr) { return pr.MergedAt ? "merged" : pr.State; }

// The modes are tried in order: server-wide search, web page, then the repository's paged list.
// The server-wide branch comes first and returns, so the web and page checks below apply to the
// repository list alone.
std::optional<Call> prListCall(Context& ctx, const ListOptions& o, const Args&) {
  if (isGlobal(o)) return globalListCall(ctx, o, ListKind::Pulls);
  if (wantsWeb(ctx, o.web)) {
    openListPage(ctx, "pulls", o.state);
    return std::nullopt;
  }
  // Runs after the web branch, since opening the web list does not use the page number.
  checkPage(o.page);
  // Holds its own copies of the repository and the state, so the callback does not depend on
  // references to ctx or o. The page numbers are left as parameters for pagedCall to supply.
  const api::PageRequest pages = [repo = ctx.repo(), state = o.state](int64_t page, int64_t perPage) {
    return api::listPulls(repo, state, perPage, page);
  };
  return pagedCall(ctx, ctx.client(), pages, listPaging(ctx, o));
}

/// The answer is a search in server-wide mode, the repository's pull requests otherwise.
void renderPRList(Context& ctx, const api::HttpResponse& answer, const ListOptions& o, const Args&) {
  // Has to test the same condition as prListCall: it decides whether the body is parsed as a
  // search result or as an array of pull requests.
  if (isGlobal(o)) return renderGlobalList(ctx, api::Result<api::IssueSearch>(answer), o, ListKind::Pulls);
  const auto pulls = api::Result<std::vector<api::PullRequest>>(answer, api::kUnlisted);
  if (pulls.empty()) {
    // Goes to the error stream, so a pipe reading standard output gets nothing for an empty list.
    ctx.err() << "No " << o.state << " pull requests.\n";
    return;
  }
  const std::string repoName = ctx.repo().fullName();
  const Palette palette = ctx.palette();
  base::TabWriter tw(ctx.out());
  for (const auto& pr : pulls) {
    // Tabs part the columns and the newline ends the row. The branch column points from head to
    // base, as in "main ← fix-crash".
    tw.write("#" + std::to_string(pr.Number) + "\t" + palette.coloredState(displayState(pr)) + "\t" + pr.Title + "\t" +
             pr.Base.Ref + " \u2190 " + pr.Head.Ref + "\t" + repoName + "@" +
             palette.coloredAuthor(pr.User.Login) + "\t" + palette.renderLabels(pr.Labels) + "\n");
  }
  // Needed after the last row, because a tab writer holds rows back until it knows the column
  // widths.
  tw.flush();
}

// One request serves both ways: it is returned for the terminal view, or handed to openRecordPage
// for the web view.
std::optional<Call> prShowCall(Context& ctx, const ShowOptions& o, const Args& args) {
  const api::Request request = api::getPull(ctx.repo(), args[0]);
  if (!wantsWeb(ctx, o.web)) return Call{request, ""};
  openRecordPage<api::PullRequest>(ctx, request, {"pulls", args[0]});
  return std::nullopt;
}

void renderPR(Context& ctx, const api::PullRequest& pr, const ShowOptions&, const Args&) {
  const Palette palette = ctx.palette();
  // Stays unset without labels, which lets writeFieldTable tell a missing value from an empty
  // text.
  std::optional<std::string> labels;
  if (!pr.Labels.empty()) labels = api::joinedLabelNames(pr.Labels);
  // The heading is the number and title, as in "#12 Fix crash"; the body is passed apart from the
  // fields because it is free text and not a table row.
  writeFieldTable(ctx.out(), "#" + std::to_string(pr.Number) + " " + pr.Title,
                  {{"State", palette.coloredState(displayState(pr))},
                   {"Author", "@" + palette.coloredAuthor(pr.User.Login)},
                   {"Branch", pr.Base.Ref + " \u2190 " + pr.Head.Ref},
                   {"Mergeable", pr.Mergeable ? "true" : "false"},
                   {"Labels", labels},
                   {"Created", base::formatDisplay(pr.CreatedAt)}},
                  pr.Body);
}

}  // namespace

// The show command is registered through showGroup, which also carries the "pr [number]" group,
// and the list through listWithTwin, which takes the second name "prs".
CommandTable prCommands() {
  return {
      showGroup("", "pr [number]", "Manage pull requests", "pulls",
                CommandDecl<ShowOptions, api::PullRequest>{
                    .use = "show <number>",
                    .shortText = "Show pull request details",
                    .json = JsonRule::ServerAnswer,
                    .args = cmd::Args::exactly(1),
                    .validators = {numberArg("pull request number")},
                    .complete = completePRs,
                    .flags = defineShowFlags,
                    .call = prShowCall,
                    .render = renderPR,
                }),
      listWithTwin("pr", "prs",
                   CommandDecl<ListOptions, api::HttpResponse>{
                       .use = "list",
                       .shortText = "List pull requests",
                       .json = JsonRule::ServerAnswer,
                       .flags = [](cmd::Command& c, ListOptions& o) { defineListFlags(c, o, ListKind::Pulls); },
                       .flagCompletion = listFlagCompletion(ListKind::Pulls),
                       .call = prListCall,
                       .render = renderPRList,
                   }),
  };
}

}  // namespace vorl::cli
