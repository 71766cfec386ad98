#pragma once
// Asking before a change that cannot be taken back (a deletion, a merge).
#include <string_view>

#include "cli/core/context.h"
#include "cmd/command.h"

namespace vorl::cli {

/// The options of a command that asks first.
struct ConfirmOptions {
  bool yes = false;
};

/// Binds --yes/-y.
void defineConfirmFlags(cmd::Command& command, ConfirmOptions& options);

/// Asks `question` on standard error and reads one line: true only for the single word "y" or
/// "Y"; otherwise writes "Aborted." on standard error and returns false.
bool confirm(Context& ctx, std::string_view question);

}  // namespace vorl::cli
