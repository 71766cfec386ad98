// Merging a pull request after checking that the forge can merge it.
#include <algorithm>

#include "api/pulls.h"
#include "base/error.h"
#include "cli/core/common_flags.h"
#include "cli/completion/completion.h"
#include "cli/ask/changes.h"
#include "cli/core/output.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"
#include "cli/core/validators.h"

namespace vorl::cli {
namespace {

// Feeds both the check in prMergeCall and the completion of --style. The error message and the
// flag's help spell the same names out, so a new style has to be added there too.
std::vector<std::string> mergeStyles() { return {"merge", "rebase", "rebase-merge", "squash", "fast-forward-only"}; }

struct MergeOptions {
  std::string style;
  // Left unset when the flag is absent, and handed to mergePull in that form, so an absent title
  // stays distinct from an empty one.
  std::optional<std::string> title;
  std::optional<std::string> message;
  bool deleteBranch = false;
  bool yes = false;
};

/// Why the pull request cannot be merged, or empty when it can.
std::string refusal(const api::PullRequest& pr) {
  const std::string which = "pull request #" + std::to_string(pr.Number);
  // Tested before the state, so a merged pull request whose state reads "closed" is reported as
  // merged and not as merely closed.
  if (pr.MergedAt) return which + " is already merged";
  if (pr.State == "closed") return which + " is closed";
  // Comes last, so conflicts are reported just for a pull request that is neither merged nor
  // closed.
  if (!pr.Mergeable) return which + " has conflicts";
  return "";
}

// Runs the checks from cheapest to most intrusive: the flags, then the fetched pull request, then
// the question to the user. The merge request is built after all of them have passed, and a
// refusal at any step means it is never returned.
std::optional<Call> prMergeCall(Context& ctx, const MergeOptions& o, const Args& args) {
  const std::vector<std::string> styles = mergeStyles();
  if (std::find(styles.begin(), styles.end(), o.style) == styles.end()) {
    throw base::Error("invalid merge style \"" + o.style +
                      "\": use merge, rebase, rebase-merge, squash or fast-forward-only");
  }
  // Without a terminal nobody could answer the question below. Testing it here fails a script
  // before the first request is sent.
  if (!o.yes && !isTerminal()) throw base::Error("--yes is required when standard input is not a terminal");
  api::Client& client = ctx.client();
  const auto pr = api::fetch<api::PullRequest>(client, api::getPull(ctx.repo(), args[0]));
  // Comes before the question, so the user is not asked to confirm a merge that would be refused
  // anyway.
  if (const std::string why = refusal(pr); !why.empty()) throw base::Error(why);
  const std::string number = std::to_string(pr.Number);
  if (!o.yes) {
    // Names the target branch and the style, because both decide what the merge does and the style
    // may be the default one.
    const std::string question =
        "Merge pull request #" + number + " (" + pr.Title + ") into " + pr.Base.Ref + " with " + o.style + "? [y/N] ";
    // Declining is not an error: no Call is returned, so no merge is requested.
    if (!confirm(ctx, question)) return std::nullopt;
  }
  // Written in advance from the pull request as fetched above. For number 12 with --delete-branch
  // it reads "Merged pull request #12: Fix crash; deleted branch fix-crash".
  std::string done = "Merged pull request #" + number + ": " + pr.Title;
  if (o.deleteBranch) done += "; deleted branch " + pr.Head.Ref;
  // The branch deletion travels as a field of the merge request; no separate request is made for
  // it here.
  return Call{api::mergePull(ctx.repo(), args[0], {o.style, o.title, o.message, o.deleteBranch}), done};
}

}  // namespace

CommandTable prMergeCommands() {
  return {command("pr", CommandDecl<MergeOptions>{
                            .use = "merge <number>",
                            .shortText = "Merge a pull request",
                            .json = JsonRule::ServerAnswer,
                            .args = cmd::Args::exactly(1),
                            .validators = {numberArg("pull request number")},
                            .complete = completeOpenPRs,
                            .flags =
                                [](cmd::Command& c, MergeOptions& o) {
                                  // The default must be one of mergeStyles(), or a plain merge
                                  // without --style would fail the check in prMergeCall.
                                  c.flags().stringVar(&o.style, "style", 's', "merge",
                                                      "merge `style` (merge, rebase, rebase-merge, squash, fast-forward-only)");
                                  c.flags().optionalStringVar(&o.title, "title", 't', "title `text` of the merge commit");
                                  c.flags().optionalStringVar(&o.message, "message", 'm', "message `text` of the merge commit");
                                  c.flags().boolVar(&o.deleteBranch, "delete-branch", 'd', false,
                                                    "delete the head branch after merging");
                                  defineYesFlag(c, o.yes);
                                  // Offers the same list that the check accepts, so a completed
                                  // value passes it.
                                  c.registerFlagCompletion("style", completeEnum(mergeStyles()));
                                },
                            .call = prMergeCall,
                            .notFound = argumentNotFound("pull request #"),
                        })};
}

}  // namespace vorl::cli
