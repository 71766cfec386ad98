/*
 * Binds the yes flag and asks the question; confirm does not read that flag, so callers test it
 * first.
 */
#include "cli/changes.h"

#include "cli/confirm.h"

namespace vorl::cli {

void defineYesFlag(cmd::Command& command, ConfirmOptions& options) {
  command.flags().boolVar(&options.yes, "yes", 'y', false, "skip confirmation");
}

bool confirm(Context& ctx, std::string_view question) {
  if (singleWordIn(askLine(ctx.err(), ctx.in(), question), {"y", "Y"})) return true;
  ctx.err() << "Aborted.\n";
  return false;
}

}  // namespace vorl::cli
