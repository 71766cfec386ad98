/*
 * Asks for confirmation through askLine and singleWordIn; confirm does not look at
 * ConfirmOptions::yes, so a caller honours it before asking.
 */
#include "cli/ask/changes.h"

#include "cli/ask/confirm.h"
#include "cli/core/common_flags.h"

namespace vorl::cli {

void defineConfirmFlags(cmd::Command& command, ConfirmOptions& options) { defineYesFlag(command, options.yes); }

bool confirm(Context& ctx, std::string_view question) {
  if (singleWordIn(askLine(ctx.err(), ctx.in(), question), {"y", "Y"})) return true;
  ctx.err() << "Aborted.\n";
  return false;
}

}  // namespace vorl::cli
