// The repository's Actions runs: the latest ones, one row per job.
#include <map>
#include <optional>
#include <string>

#include "api/actions.h"
#include "base/error.h"
#include "base/quote.h"
#include "base/relative_time.h"
#include "base/tabwriter.h"
#include "cli/core/common_flags.h"
#include "cli/checks/checks.h"
#include "cli/completion/completion.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"
#include "repo/repo.h"

namespace vorl::cli {
namespace {

struct RunListOptions {
  // The same 20 is passed to defineLimitFlag below; change both together.
  int64_t limit = 20;
};

// Prints the tasks in the order of the answer, one row each. An empty answer leaves standard
// output untouched and puts a note on the error stream.
void renderTasks(Context& ctx, const api::TaskList& tasks, const RunListOptions&, const Args&) {
  if (tasks.WorkflowRuns.empty()) {
    ctx.err() << "No workflow runs in " << ctx.repo().fullName() << ".\n";
    return;
  }
  base::TabWriter tw(ctx.out());
  for (const auto& t : tasks.WorkflowRuns) {
    // The cells must keep this order and number for the columns to line up, so a task without a
    // creation time still gets an empty last cell.
    tw << "#" << std::to_string(t.RunNumber) << "\t" << taskSymbol(t.Status) << "\t" << t.WorkflowID << "\t" << t.Name
       << "\t" << t.HeadBranch << "\t" << t.Event << "\t" << t.DisplayTitle << "\t"
       << (t.CreatedAt ? base::timeAgo(*t.CreatedAt) : "") << "\n";
  }
  tw.flush();
}

}  // namespace

CommandTable runCommands() {
  return {
      group("", "run", "See the repository's workflow runs"),
      command("run", CommandDecl<RunListOptions, api::TaskList>{
                         .use = "list",
                         .shortText = "List the latest workflow runs, one row per job",
                         .json = JsonRule::ServerAnswer,
                         .args = cmd::Args::none(),
                         .flags =
                             [](cmd::Command& c, RunListOptions& o) {
                               defineLimitFlag(c, o.limit, 20, "max number of jobs");
                             },
                         .call = [](Context& ctx, const RunListOptions& o, const Args&) -> std::optional<Call> {
                           // Checked before the paging is set up, as the limit also becomes the
                           // page size there.
                           checkLimit(o.limit);
                           // The repository is captured by value, so the function does not depend
                           // on this call's locals. Mind the order of the numbers: it receives the
                           // page first, while listTasks takes the page size first.
                           const api::PageRequest pages = [repo = ctx.repo()](int64_t page, int64_t perPage) {
                             return api::listTasks(repo, perPage, page);
                           };
                           // The page size equals the limit, so the first page already asks for as
                           // many rows as are wanted: --limit 50 requests page 1 with 50 per page.
                           return pagedCall(ctx, ctx.client(), pages,
                                            {.limit = o.limit, .pageSize = o.limit, .member = "workflow_runs"});
                         },
                         .render = renderTasks,
                         .notFound = repositoryNotFound(),
                     }),
  };
}

}  // namespace vorl::cli
