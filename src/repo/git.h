#pragma once
// The git executable: every repository, configuration and credential question goes through
// runGit, the one place that starts it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/process.h"

namespace vorl::repo {

/// How a git child is fed and where its output goes; by default both streams are collected.
struct GitIo {
  std::optional<std::string> input;   ///< text for standard input; none: empty input
  std::vector<std::string> extraEnv;  ///< "KEY=VALUE" entries added to our environment
  base::StreamMode out = base::StreamMode::Capture;
  base::StreamMode err = base::StreamMode::Capture;
};

/// Runs git with `args` in `dir` (empty: ours) and waits for it.
base::ProcessResult runGit(const std::string& dir, const std::vector<std::string>& args, const GitIo& io = {});

/// git's trimmed standard output; empty when git cannot start or exits non-zero.
std::string gitOutput(const std::string& dir, const std::vector<std::string>& args);

/// `value` itself, when git cannot read it as an option: a name, address or revision that comes
/// from a server's answer, the command line or the configuration and begins with "-" is refused
/// ("refusing remote %q: git would read it as an option", `what` naming it) before git runs.
/// Callers still put such values after "--" (or "--end-of-options" for revisions).
const std::string& notOption(const std::string& value, std::string_view what);

/// git's failure as "WHAT: CAUSE[: git's standard error]", carrying its exit status.
base::Error gitFailure(const std::string& what, const base::ProcessResult& r);

/// Runs git in our working directory, output discarded; a failure reads
/// "git <args>: <cause>[: <git's standard error>]" and carries git's exit status.
void gitRun(const std::vector<std::string>& args);

}  // namespace vorl::repo
