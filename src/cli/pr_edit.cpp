// Changing a pull request from flags, and closing it.
#include <optional>

#include "api/issues.h"
#include "api/labels.h"
#include "api/milestones.h"
#include "api/pulls.h"
#include "base/error.h"
#include "cli/closing.h"
#include "cli/completion.h"
#include "cli/match.h"
#include "cli/runner.h"
#include "cli/subcommands.h"
#include "cli/validators.h"

namespace vorl::cli {
namespace {

/// Each flag counts when given, even with an empty value.
struct PREditOptions {
  // Unset means the field is not part of the edit. An empty string is a value of its own, so
  // --title "" still puts the key into the request.
  std::optional<std::string> title;
  std::optional<std::string> state;
  std::optional<std::string> body;
  // A set list triggers a fetch of the repository's labels, since the request carries IDs and not
  // names.
  std::optional<std::vector<std::string>> labels;
  // The empty string has a meaning of its own here: prEditRun turns it into 0.
  std::optional<std::string> milestone;
};

// Collects the given flags in one JSON object, sends a single edit request and prints the pull
// request that comes back. Lookups for labels and milestones happen on the way, before that
// request.
void prEditRun(Context& ctx, const PREditOptions& o, const Args& args) {
  api::Client& client = ctx.client();
  nlohmann::json changes = nlohmann::json::object();
  // Holds pointers into the options, so the loop below can test and copy three fields without a
  // branch for each.
  const std::pair<const char*, const std::optional<std::string>*> texts[] = {
      {"title", &o.title}, {"state", &o.state}, {"body", &o.body}};
  for (const auto& [key, value] : texts) {
    // The single star gives the optional, the double star its text; fields without a flag leave no
    // key behind.
    if (*value) changes[key] = **value;
  }
  // Names are resolved before anything changes, so a bad one leaves the pull request alone.
  if (o.labels) {
    const auto labels = api::fetch<std::vector<api::Label>>(client, api::listLabels(client));
    // Resolving throws away the names: what goes into the object are the IDs that labelIDs takes
    // from the matched labels.
    changes["labels"] = api::labelIDs(resolveLabels(*o.labels, labels, false, ctx.err(), ctx.errPalette().on()));
  }
  // Has to come before the lookup, or the empty name would be handed to resolveMilestone as one to
  // search for. This way it also costs no request.
  if (o.milestone && o.milestone->empty()) {
    changes["milestone"] = 0;
  } else if (o.milestone) {
    // The candidates are open milestones, so a name that belongs to a closed one is not found
    // among them.
    const auto open = api::fetch<std::vector<api::Milestone>>(client, api::listMilestones(client, "open", 50));
    changes["milestone"] = resolveMilestone(*o.milestone, open, false, ctx.err(), ctx.errPalette().on());
  }
  // Comes after all the fields, since any flag, even an empty one, has added its key by now. An
  // edit without flags stops here and sends nothing.
  if (changes.empty()) throw base::Error("no changes specified");
  // The server is changed at this line; an error thrown earlier leaves the pull request as it was.
  const auto pr = api::fetch<api::PullRequest>(client, api::editPull(client, args[0], changes));
  // Uses the answer and not the flags, so fields that were not edited, such as the title after a
  // change of state, are shown as well.
  ctx.out() << "Updated PR #" << pr.Number << ": " << pr.Title << " [" << pr.State << "]\n";
}

}  // namespace

// Registers both edit and close on the pr command. Their arguments and completions are set on the
// command objects after they have been added.
void addPREditCommands(cmd::Command& pr, const Session& session) {
  auto& edit = addCommand<PREditOptions>(pr, session, "edit <number>", "Edit a pull request", prEditRun,
                                         [&session](cmd::Command& c, PREditOptions& o) {
                                           c.flags().optionalStringVar(&o.title, "title", 0, "new title");
                                           c.flags().optionalStringVar(&o.state, "state", 0,
                                                                       "new state (open, closed)");
                                           c.flags().optionalStringVar(&o.body, "body", 0, "new body");
                                           c.flags().optionalStringListVar(&o.labels, "label", 0,
                                                                           "label names (repeatable)");
                                           c.flags().optionalStringVar(&o.milestone, "milestone", 0,
                                                                       "milestone name");
                                           c.registerFlagCompletion("state", completeEnum({"open", "closed"}));
                                           // The label and milestone completions are given the
                                           // session, while the states above are a fixed list that
                                           // needs none.
                                           c.registerFlagCompletion("label", completeLabels(session));
                                           c.registerFlagCompletion("milestone", completeMilestones(session));
                                         });
  edit.args = cmd::Args::exactly(1);
  edit.argValidators = {numberArg("pull request number")};
  edit.validArgsFunction = completePRs(session);

  // Closing is handed api::editPull, the same request builder that edit uses, so a close is an
  // edit of the pull request and not a call of its own. Its completion is then narrowed to open
  // pull requests, whereas edit above uses the general one.
  addCloseCommand<api::PullRequest>(pr, session, "Close a pull request", "PR", "pull request number",
                                    api::editPull)
      .validArgsFunction = completeOpenPRs(session);
}

}  // namespace vorl::cli
