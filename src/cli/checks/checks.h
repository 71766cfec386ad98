#pragma once
// What the states of commit statuses and Actions tasks mean to a reader and to a script: a
// symbol per state, the counts of a pull request's checks and the exit status they give.
#include <string>
#include <string_view>
#include <vector>

#include "api/statuses.h"
#include "cli/core/output.h"

namespace vorl::cli {

/// ✓ success, ✗ failure or error, • pending, - warning, ? anything else.
std::string_view checkSymbol(std::string_view state);
/// checkSymbol in colour: ✓ green, ✗ red, • yellow (the others plain).
std::string coloredCheckSymbol(const Palette& palette, std::string_view state);

/// ✓ success, ✗ failure, • running/waiting/blocked, - cancelled/skipped, ? unknown or other.
std::string_view taskSymbol(std::string_view status);

/// How many checks are in each class; a state the program does not know counts as pending,
/// since it has not been seen to finish.
struct CheckCounts {
  int successful = 0;
  int failing = 0;
  int pending = 0;
  int warnings = 0;
};

CheckCounts countChecks(const std::vector<api::CommitStatus>& statuses);

/// "%d successful, %d failing, %d pending", with ", %d with warnings" when there are any.
std::string checksSummary(const CheckCounts& counts);

/// 1 when any check failed or errored, else 8 when any is pending, else 0 (as the scripts
/// written for other clients expect).
int checksExitStatus(const CheckCounts& counts);

/// Why `name` cannot name a secret or variable ("" when it can): letters, digits and
/// underscores, not starting with a digit, nor with a prefix the runner keeps for its own.
std::string actionsNameProblem(std::string_view name);

}  // namespace vorl::cli
