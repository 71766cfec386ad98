#pragma once
// Workflow scaffolding: copying the CI workflow files of one named workflow from the workflow
// source repository into .forgejo/workflows of the current project.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"
#include "cli/core/context.h"
#include "repo/repo.h"

namespace vorl::cli {

/// Where `workflow init` takes workflow files from by default: a repository on a Forgejo server
/// whose .forgejo/workflows holds files named <workflow>-<variant>.yaml. A source serves both as
/// the clone URL and, split into host, owner and name, as the API address for name completion.
inline constexpr std::string_view kWorkflowSourceURL = "https://codeberg.org/vorl/workflows";

/// The git configuration key naming a workflow source of one's own.
inline constexpr std::string_view kWorkflowSourceKey = "vorl.workflowSource";

/// The workflow source in use: its address as given and its coordinates.
struct WorkflowSource {
  std::string url;
  repo::Info info;
};

/// `url` as a workflow source when it is an https repository address (https://host/owner/name,
/// no user information, query or fragment); otherwise throws one line naming `origin` (where
/// the address came from) and the address.
WorkflowSource parseWorkflowSource(const std::string& url, std::string_view origin);

/// The source `from` names (the --from flag), else the one vorl.workflowSource names as seen
/// from `dir` (the repository's setting before the global one), else the built-in one; checked
/// by parseWorkflowSource before anything is fetched.
WorkflowSource chooseWorkflowSource(const std::string& from, const std::string& dir);

/// The parts of a workflow file name "<workflow>-<variant>.yaml".
struct WorkflowFileName {
  std::string workflow;  ///< everything before the last "-"
  std::string variant;   ///< everything between that "-" and ".yaml"
};

/// The parts of `fileName` when it ends in ".yaml" (lower case) and the part before holds a
/// "-" that is neither its first nor its last character.
std::optional<WorkflowFileName> parseWorkflowFilename(std::string_view fileName);

/// The workflow names of `fileNames` that begin with `prefix`, each once, in ascending order.
std::vector<std::string> workflowNames(const std::vector<std::string>& fileNames, std::string_view prefix = {});

/// Copies `source` into a new file of `dir` named by `pattern`, whose "*" becomes a random
/// string; returns its path. On failure nothing is left behind.
std::string copyToTemp(const std::string& source, const std::string& dir, std::string_view pattern);

/// A client of the workflow source repository, with the token git's credential helper has for
/// its host, or none.
api::Client newWorkflowSourceClient(Context& ctx, const WorkflowSource& source);

}  // namespace vorl::cli
