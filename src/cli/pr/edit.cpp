// Changing a pull request from flags.
#include <optional>

#include "api/issues.h"
#include "api/labels.h"
#include "api/milestones.h"
#include "api/pulls.h"
#include "base/error.h"
#include "cli/closing/closing.h"
#include "cli/completion/completion.h"
#include "cli/names/match.h"
#include "cli/core/runner.h"
#include "cli/core/families.h"
#include "cli/core/validators.h"

namespace vorl::cli {
namespace {

/// Each flag counts when given, even with an empty value.
struct PREditOptions {
  // In each text field an unset optional leaves the key out of the request, while an empty string
  // is sent as it stands, so --body "" and no --body are different edits.
  std::optional<std::string> title;
  std::optional<std::string> state;
  std::optional<std::string> body;
  // A given list is resolved to label IDs in prEditCall; an unset one skips the label lookup.
  std::optional<std::vector<std::string>> labels;
  std::optional<std::string> milestone;
};

// Builds one JSON object holding just the fields whose flags were given and returns it as a
// request. The requests sent from here are lookups of labels and milestones; the edit itself
// leaves as the returned Call.
std::optional<Call> prEditCall(Context& ctx, const PREditOptions& o, const Args& args) {
  api::Client& client = ctx.client();
  nlohmann::json changes = nlohmann::json::object();
  // Pairs a JSON key with a pointer to its option, so a further plain text field needs one more
  // entry here and no new branch.
  const std::pair<const char*, const std::optional<std::string>*> texts[] = {
      {"title", &o.title}, {"state", &o.state}, {"body", &o.body}};
  for (const auto& [key, value] : texts) {
    // The first dereference reaches the optional and tests whether it is set, the second reaches
    // its string. With --title "" the object gets "title": "" and counts as a change.
    if (*value) changes[key] = **value;
  }
  // Names are resolved before anything changes, so a bad one leaves the pull request alone.
  if (o.labels) {
    // Fetched inside the branch, so an edit of the title alone costs no extra request.
    const auto labels = api::fetch<std::vector<api::Label>>(client, api::listLabels(ctx.repo()));
    changes["labels"] = api::labelIDs(resolveLabels(*o.labels, labels, false, ctx.err(), ctx.errPalette().on()));
  }
  if (o.milestone) {
    // An empty name becomes 0 without any lookup. Any other name is matched against the list
    // requested with "open", so a closed milestone is not among the candidates.
    changes["milestone"] =
        o.milestone->empty()
            ? 0
            : resolveMilestone(*o.milestone,
                               api::fetch<std::vector<api::Milestone>>(client, api::listMilestones(ctx.repo(), "open", 50)),
                               false, ctx.err(), ctx.errPalette().on());
  }
  // Tested on the finished object, not on the flags: a flag with an empty value has already added
  // its key, so this throws just when no flag was given.
  if (changes.empty()) throw base::Error("no changes specified");
  return Call{api::editPull(ctx.repo(), args[0], changes), ""};
}

void definePREditFlags(cmd::Command& c, PREditOptions& o) {
  c.flags().optionalStringVar(&o.title, "title", 0, "new title `text`");
  c.flags().optionalStringVar(&o.state, "state", 0, "new `state` (open, closed)");
  c.flags().optionalStringVar(&o.body, "body", 0, "new body `text`");
  c.flags().optionalStringListVar(&o.labels, "label", 0, "label `names` (repeatable)");
  c.flags().optionalStringVar(&o.milestone, "milestone", 0, "milestone `name`");
  // The states are a fixed list and are registered here; label and milestone completion is named
  // in the command's flagCompletion instead.
  c.registerFlagCompletion("state", completeEnum({"open", "closed"}));
}

}  // namespace

CommandTable prEditCommands() {
  return {
      command("pr", CommandDecl<PREditOptions, api::PullRequest>{
                        .use = "edit <number>",
                        .shortText = "Edit a pull request",
                        .json = JsonRule::None,
                        .args = cmd::Args::exactly(1),
                        .validators = {numberArg("pull request number")},
                        .complete = completePRs,
                        .flags = definePREditFlags,
                        .flagCompletion = {{"label", completeLabels}, {"milestone", completeMilestones}},
                        .call = prEditCall,
                        .render = [](Context& ctx, const api::PullRequest& pr, const PREditOptions&, const Args&) {
                          // Number, title and state come from the pull request in the answer, so
                          // the line reports what the server holds after the edit and not what the
                          // flags asked for.
                          ctx.out() << "Updated PR #" << pr.Number << ": " << pr.Title << " [" << pr.State << "]\n";
                        },
                    }),
  };
}

}  // namespace vorl::cli
