#pragma once
// The flags that many commands share, defined once so that they read and behave the same
// everywhere: --yes, --web and --limit.
#include <cstdint>
#include <string>

#include "cmd/command.h"

namespace vorl::cli {

/// -y/--yes: skip the confirmation.
void defineYesFlag(cmd::Command& command, bool& yes);
/// -w/--web: open the page in the web browser instead (`usage` names which page).
void defineWebFlag(cmd::Command& command, bool& web, const std::string& usage = "open in the web browser");
/// -L/--limit with its default and what it counts ("max number of issues").
void defineLimitFlag(cmd::Command& command, int64_t& limit, int64_t def, const std::string& usage);
/// Throws "limit must be >= 1" for a limit below 1, before anything is sent.
void checkLimit(int64_t limit);

}  // namespace vorl::cli
