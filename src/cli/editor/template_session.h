#pragma once
// What issue and pull-request creation and issue editing share: the repository's offers, the
// template edited in a temporary file through the re-edit loop, and label and milestone
// names turned into ids for the request.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"
#include "cli/core/context.h"
#include "cli/editor/editor.h"
#include "cli/editor/validation.h"
#include "cli/editor/template.h"

namespace vorl::cli {

/// The labels, open milestones and assignable users a template may name. A failed fetch
/// counts as an empty list: a template can be written without them.
struct Offers {
  std::vector<api::Label> labels;
  std::vector<api::Milestone> milestones;
  std::vector<api::User> users;
};

/// Fetches the labels and open milestones, and the assignable users with `withUsers`.
Offers fetchOffers(api::Client& client, const api::RepoRef& repo, bool withUsers);

/// The terminal status of this process's standard input and output.
Terminals processTerminals();

/// Writes `text` into a new "<prefix>*.md" temporary file and runs the re-edit loop on it
/// (validating when reEditEnabled); the fields, or nothing when the user aborted. The file
/// is gone when this returns, whichever way.
std::optional<TemplateFields> editTemplate(Context& ctx, std::string_view prefix, const std::string& text,
                                           TemplateKind kind, const Offers& offers, const Terminals& terminals);

/// The pre-filled labels and milestone of a new item's template.
struct Prefill {
  std::vector<std::string> labels;  ///< checked against the offers, in their spelling
  std::string milestone;            ///< as typed, else the open milestone due next
};

/// Throws "unknown label ..." for a name that matches nothing; see Prefill.
Prefill prefillNew(const std::vector<std::string>& labels, const std::string& milestone, const Offers& offers);

/// Label ids for `names`; template values (`lenient`) may be near matches, reported on stderr.
std::vector<int64_t> labelIDs(Context& ctx, const std::vector<std::string>& names, const Offers& offers,
                              bool lenient);

/// Adds "labels" (when there are names) and "milestone" (when one is named) to a new item.
void addLabelsAndMilestone(Context& ctx, nlohmann::json& fields, const std::vector<std::string>& labels,
                           const std::string& milestone, const Offers& offers, bool lenient);

/// Throws the error of a non-interactive creation without --title.
void requireTitle(const std::string& title);

// Registration of the commands built on these pieces.
void addIssueCreateCommand(cmd::Command& issue, const Session& session);
void addIssueEditCommand(cmd::Command& issue, const Session& session);
void addPRCreateCommand(cmd::Command& pr, const Session& session);

}  // namespace vorl::cli
