#pragma once
// The rows of an issue listing, shared by the repository's listing and its pinned issues.
#include <ostream>
#include <vector>

#include "api/client.h"
#include "api/repo_ref.h"
#include "cli/core/output.h"

namespace vorl::cli {

/// One aligned row per issue: "#number", coloured state, title, owner/repo@author, labels.
void writeIssueRows(std::ostream& out, const Palette& palette, const api::RepoRef& repo,
                    const std::vector<api::Issue>& issues);

}  // namespace vorl::cli
