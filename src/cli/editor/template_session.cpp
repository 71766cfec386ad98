/*
 * Prepares a template, has it edited and turns the resulting names into request fields. The Offers
 * value is fetched first and feeds the later steps: the pre-filled labels and milestone, the
 * re-edit loop and the lookup of ids. Passing the same one throughout keeps those steps working on
 * the same lists.
 */
#include "cli/editor/template_session.h"

#include <exception>
#include <optional>

#include "api/labels.h"
#include "api/milestones.h"
#include "api/users.h"
#include "base/error.h"
#include "base/tempfile.h"
#include "cli/names/match.h"
#include "cli/core/output.h"

namespace vorl::cli {
namespace {

// A list the template can do without: a failed fetch leaves it empty.
template <typename Fetch>
auto orEmpty(Fetch fetch) -> decltype(fetch()) {
  // Any std::exception counts as a failed fetch, and {} then builds an empty value of the fetch's
  // own return type.
  try {
    return fetch();
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

Offers fetchOffers(api::Client& client, const api::RepoRef& repo, bool withUsers) {
  Offers offers;
  offers.labels = orEmpty([&] { return api::fetch<std::vector<api::Label>>(client, api::listLabels(repo)); });
  offers.milestones =
      orEmpty([&] { return api::fetch<std::vector<api::Milestone>>(client, api::listMilestones(repo, "open", 50)); });
  if (withUsers) {
    offers.users = orEmpty([&] { return api::fetch<std::vector<api::User>>(client, api::listAssignees(repo)); });
  }
  return offers;
}

Terminals processTerminals() { return Terminals{isTerminal(), isStdoutTerminal()}; }

std::optional<TemplateFields> editTemplate(Context& ctx, std::string_view prefix, const std::string& text,
                                           TemplateKind kind, const Offers& offers, const Terminals& terminals) {
  // Lives outside the try so that the file exists for the whole loop and goes when the function is
  // left.
  std::optional<base::TempFile> file;
  try {
    file.emplace(prefix, ".md");
  } catch (const std::exception& e) {
    throw base::wrap("creating temp file", e);
  }
  file->write(text);
  // The lambda binds terminals, so the loop passes just a path and the line to open it at.
  return reEditLoop(
      file->path(), kind, offers.labels, offers.milestones, offers.users, reEditEnabled(terminals),
      [&](const std::string& path, int64_t line) { openEditorAtLine(path, line, terminals); }, ctx.err());
}

Prefill prefillNew(const std::vector<std::string>& labels, const std::string& milestone, const Offers& offers) {
  // Runs first, so an unknown label throws before names are resolved. A typed milestone is passed
  // on without a lookup here.
  checkLabels(labels, offers.labels);
  return {resolveLabelsToNames(labels, offers.labels),
          milestone.empty() ? nextMilestone(offers.milestones) : milestone};
}

std::vector<int64_t> labelIDs(Context& ctx, const std::vector<std::string>& names, const Offers& offers,
                              bool lenient) {
  return resolveLabels(names, offers.labels, lenient, ctx.err(), ctx.errPalette().on());
}

void addLabelsAndMilestone(Context& ctx, nlohmann::json& fields, const std::vector<std::string>& labels,
                           const std::string& milestone, const Offers& offers, bool lenient) {
  // Empty input leaves the key out of the JSON instead of sending an empty list or an empty name.
  if (!labels.empty()) fields["labels"] = labelIDs(ctx, labels, offers, lenient);
  if (!milestone.empty()) {
    fields["milestone"] = resolveMilestone(milestone, offers.milestones, lenient, ctx.err(), ctx.errPalette().on());
  }
}

void requireTitle(const std::string& title) {
  // Looks at the title alone; it is for the caller to use this just where no editor will supply
  // one.
  if (title.empty()) throw base::Error("--title is required with --no-edit or piped input");
}

}  // namespace vorl::cli
