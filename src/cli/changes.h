#pragma once
// Shapes of the commands that change something on the server: the --json rule for their
// answers, and the confirmation before a deletion.
#include <string>
#include <string_view>

#include "api/client.h"
#include "cli/context.h"
#include "cmd/command.h"

namespace vorl::cli {

/// Sends `request` with the repository's client: under --json prints the server's answer,
/// otherwise hands it to `show`, which checks or decodes it and prints the command's line.
template <typename Show>
void sendChange(Context& ctx, const api::Request& request, Show&& show) {
  const api::HttpResponse response = ctx.client().Send(request);
  if (ctx.json()) {
    ctx.printJSON(response);
    return;
  }
  show(response);
}

/// sendChange for an answer used for its status only: after the check, prints `line` and a
/// line break.
void sendStatusChange(Context& ctx, const api::Request& request, const std::string& line);

/// The options of a deletion that asks first.
struct ConfirmOptions {
  bool yes = false;
};

/// Binds --yes/-y.
void defineYesFlag(cmd::Command& command, ConfirmOptions& options);

/// Asks `question` on standard error and reads one line: true only for the single word "y" or
/// "Y"; otherwise writes "Aborted." on standard error and returns false.
bool confirmDeletion(Context& ctx, std::string_view question);

}  // namespace vorl::cli
