// The repository's Actions: the latest runs (one row per job) and starting a workflow by hand.
#include <map>
#include <optional>
#include <string>

#include "api/actions.h"
#include "base/error.h"
#include "base/quote.h"
#include "base/relative_time.h"
#include "base/tabwriter.h"
#include "cli/checks.h"
#include "cli/completion.h"
#include "cli/root.h"
#include "cli/runner.h"
#include "repo/repo.h"

namespace vorl::cli {
namespace {

// Filled by the flag parser for "run list"; the call reads it, while renderTasks takes it without
// a name because the rows do not depend on it.
struct RunListOptions {
  // The flag definition in actionsCommands names 20 again as its default, so the two have to be
  // changed together.
  int64_t limit = 20;
};

struct DispatchOptions {
  // Optional so that a missing --ref can be told from an empty one: without the flag the current
  // branch is used, while --ref "" is an error.
  std::optional<std::string> ref;
  // The raw key=value texts in the order given; dispatchInputs splits and checks them.
  std::vector<std::string> fields;
};

// Writes one row of eight tab-separated cells per task, in the order of the answer.
void renderTasks(Context& ctx, const api::TaskList& tasks, const RunListOptions&, const Args&) {
  if (tasks.WorkflowRuns.empty()) {
    // The note goes to the error stream, so a script that reads standard output sees no rows
    // rather than a sentence.
    ctx.err() << "No workflow runs in " << ctx.client().Owner << "/" << ctx.client().Repo << ".\n";
    return;
  }
  base::TabWriter tw(ctx.out());
  for (const auto& t : tasks.WorkflowRuns) {
    // CreatedAt is optional. A task without it gets an empty last cell, so its row still has as
    // many cells as the others.
    tw << "#" << std::to_string(t.RunNumber) << "\t" << taskSymbol(t.Status) << "\t" << t.WorkflowID << "\t" << t.Name
       << "\t" << t.HeadBranch << "\t" << t.Event << "\t" << t.DisplayTitle << "\t"
       << (t.CreatedAt ? base::timeAgo(*t.CreatedAt) : "") << "\n";
  }
  tw.flush();
}

/// The inputs of -f key=value, split at the first "=".
std::map<std::string, std::string> dispatchInputs(const std::vector<std::string>& fields) {
  std::map<std::string, std::string> inputs;
  for (const auto& field : fields) {
    const auto eq = field.find('=');
    // A missing "=" and an empty key are both refused: "debug" and "=1" throw, while "debug="
    // passes with an empty value.
    if (eq == std::string::npos || eq == 0) throw base::Error("invalid input " + base::quote(field) + ": use key=value");
    // Only the first "=" separates, so "opts=a=b" gives the key "opts" and the value "a=b". A key
    // given twice keeps its last value.
    inputs[field.substr(0, eq)] = field.substr(eq + 1);
  }
  return inputs;
}

// Checks the inputs and settles the ref before it sends anything, so a mistyped field or a missing
// branch starts no run.
void workflowRun(Context& ctx, const DispatchOptions& o, const Args& args) {
  const std::map<std::string, std::string> inputs = dispatchInputs(o.fields);
  std::string ref;
  if (o.ref) {
    if (o.ref->empty()) throw base::Error("--ref must not be empty");
    ref = *o.ref;
  } else {
    ref = repo::CurrentBranch(ctx.dir());
    // The name "HEAD" is taken to mean that no branch is checked out, which leaves no name to send
    // as the ref.
    if (ref == "HEAD") throw base::Error("not on a branch: name the ref with --ref");
  }
  api::Client& client = ctx.client();
  // The request goes out here, but its status is judged in the try block below, where the error
  // can be given the workflow and ref as context.
  const api::HttpResponse response = client.Send(api::dispatchWorkflow(client, args[0], ref, inputs));
  const std::string what = "workflow " + args[0] + " on " + ref;
  try {
    // Called for its check alone: a failed answer throws, and the body of a good one is not used.
    api::checkedBody(response);
  } catch (const base::Error& e) {
    // The server hides the reason of a workflow file or ref it cannot find (a 500).
    if (response.status >= 500 && api::serverMessage(response.body).empty()) {
      throw base::Error(what + ": " + response.statusText() +
                        ": the server gave no reason (does the workflow file exist on that ref?)");
    }
    // Other failures keep their own message, with the workflow and ref put in front.
    throw base::wrap(what, e);
  }
  ctx.out() << "Started " << what << "\n";
}

}  // namespace

CommandTable actionsCommands() {
  return {
      group("", "run", "See the repository's workflow runs"),
      command("run", CommandSpec<RunListOptions, api::TaskList>{
                         .use = "list",
                         .shortText = "List the latest workflow runs, one row per job",
                         .json = JsonRule::ServerAnswer,
                         .args = cmd::Args::none(),
                         .flags =
                             [](cmd::Command& c, RunListOptions& o) {
                               c.flags().intVar(&o.limit, "limit", 'L', 20, "max number of jobs");
                             },
                         .call = [](Context& ctx, const RunListOptions& o, const Args&) -> std::optional<Call> {
                           // Zero and negative limits are refused here, before a request is built.
                           if (o.limit < 1) throw base::Error("--limit must be at least 1");
                           return Call{api::listTasks(ctx.client(), o.limit), ""};
                         },
                         .render = renderTasks,
                     }),
      command("workflow", CommandSpec<DispatchOptions>{
                              .use = "run <file>",
                              .shortText = "Start a workflow that runs on workflow_dispatch",
                              .json = JsonRule::None,
                              .args = cmd::Args::exactly(1),
                              .complete = completeWorkflowFiles,
                              .flags =
                                  [](cmd::Command& c, DispatchOptions& o) {
                                    c.flags().optionalStringVar(&o.ref, "ref", 0, "branch or tag (default: the current branch)");
                                    c.flags().stringArrayVar(&o.fields, "field", 'f', "input as key=value (repeatable)");
                                  },
                              .run = workflowRun,
                          }),
  };
}

}  // namespace vorl::cli
