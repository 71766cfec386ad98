// Starting a workflow by hand: a workflow_dispatch event on a branch or tag, with inputs.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "api/actions.h"
#include "base/error.h"
#include "base/quote.h"
#include "cli/completion/completion.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"
#include "repo/repo.h"

namespace vorl::cli {
namespace {

// An absent `ref` and an empty one are kept apart: dispatchRef falls back to the current branch
// for the first and refuses the second.
struct DispatchOptions {
  std::optional<std::string> ref;
  std::vector<std::string> fields;
};

/// The inputs of -f key=value, split at the first "=".
std::map<std::string, std::string> dispatchInputs(const std::vector<std::string>& fields) {
  std::map<std::string, std::string> inputs;
  for (const auto& field : fields) {
    const auto eq = field.find('=');
    // A field without "=" and one with an empty key, such as "=x", are both refused. "key=" passes
    // and gives an empty value.
    if (eq == std::string::npos || eq == 0) throw base::Error("invalid input " + base::quote(field) + ": use key=value");
    // For "expr=a=b" the key is "expr" and the value "a=b". A key given twice keeps its last
    // value, since the assignment overwrites the earlier one.
    inputs[field.substr(0, eq)] = field.substr(eq + 1);
  }
  return inputs;
}

/// --ref, else the current branch.
std::string dispatchRef(Context& ctx, const DispatchOptions& o) {
  if (o.ref) {
    // Refused rather than treated as not given, so a script whose variable turned out empty does
    // not start the workflow on whatever branch is checked out.
    if (o.ref->empty()) throw base::Error("--ref must not be empty");
    return *o.ref;
  }
  std::string branch = repo::currentBranch(ctx.dir());
  // "HEAD" in place of a branch name means a detached checkout, which leaves no branch to run on.
  if (branch == "HEAD") throw base::Error("not on a branch: name the ref with --ref");
  return branch;
}

// Used for both the closing message and the step text, so the two name the workflow and ref in the
// same words.
std::string dispatchWhat(const Args& args, const std::string& ref) { return "workflow " + args[0] + " on " + ref; }

}  // namespace

CommandTable workflowDispatchCommands() {
  return {
      command("workflow",
              CommandDecl<DispatchOptions>{
                  .use = "run <file>",
                  .shortText = "Start a workflow that runs on workflow_dispatch",
                  .json = JsonRule::None,
                  .args = cmd::Args::exactly(1),
                  .complete = completeWorkflowFiles,
                  .flags =
                      [](cmd::Command& c, DispatchOptions& o) {
                        c.flags().optionalStringVar(&o.ref, "ref", 0, "the `ref` to run on: a branch or tag (default: the current branch)");
                        c.flags().stringArrayVar(&o.fields, "field", 'f', "input as `key=value` (repeatable)");
                      },
                  .call = [](Context& ctx, const DispatchOptions& o, const Args& args) -> std::optional<Call> {
                    // Inputs and ref are worked out before the Call is built, so a malformed field
                    // or a detached checkout throws without a request having been put together.
                    const std::map<std::string, std::string> inputs = dispatchInputs(o.fields);
                    const std::string ref = dispatchRef(ctx, o);
                    return Call{.request = api::dispatchWorkflow(ctx.repo(), args[0], ref, inputs),
                                .done = "Started " + dispatchWhat(args, ref),
                                .step = dispatchWhat(args, ref)};
                  },
                  .inspect =
                      [](const api::HttpResponse& response, const Args&) {
                        // The server hides the reason of a workflow file or ref it cannot find (a 500).
                        if (response.status >= 500 && api::serverMessage(response.body).empty()) {
                          // Reached when the status is 500 or more and the body carries no
                          // message. In other cases this hook returns without throwing and leaves
                          // the response as it is.
                          throw base::Error(response.statusText() +
                                            ": the server gave no reason (does the workflow file exist on that ref?)");
                        }
                      },
              }),
  };
}

}  // namespace vorl::cli
