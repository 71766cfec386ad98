#pragma once
// The git executable: every repository, configuration and credential question goes through it.
#include <optional>
#include <string>
#include <vector>

#include "base/process.h"

namespace vorl::repo {

/// Runs git with `args` in `dir` (empty: ours); standard error is collected, never shown.
base::ProcessResult runGit(const std::string& dir, const std::vector<std::string>& args,
                           const std::optional<std::string>& input = std::nullopt,
                           const std::vector<std::string>& extraEnv = {});

/// git's trimmed standard output; empty when git cannot start or exits non-zero.
std::string gitOutput(const std::string& dir, const std::vector<std::string>& args);

}  // namespace vorl::repo
