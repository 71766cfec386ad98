/*
 * Binds shared flags to variables of the caller, which must live as long as the flags are parsed.
 */
#include "cli/core/common_flags.h"

#include "base/error.h"

namespace vorl::cli {

void defineYesFlag(cmd::Command& command, bool& yes) {
  command.flags().boolVar(&yes, "yes", 'y', false, "skip confirmation");
}

void defineWebFlag(cmd::Command& command, bool& web, const std::string& usage) {
  command.flags().boolVar(&web, "web", 'w', false, usage);
  // find() is dereferenced unchecked, so the flag has to be defined first, under this same name.
  command.flags().find("web")->excludes = {"json"};  // a browser page has no JSON to print
}

void defineLimitFlag(cmd::Command& command, int64_t& limit, int64_t def, const std::string& usage) {
  command.flags().intVar(&limit, "limit", 'L', def, usage);
  command.flags().find("limit")->valueName = "n";
}

// Binding checks no range, so commands call this after parsing.
void checkLimit(int64_t limit) {
  if (limit < 1) throw base::Error("limit must be >= 1");
}

}  // namespace vorl::cli
