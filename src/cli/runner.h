#pragma once
// The one shape of a command: an options struct bound to its flags when the tree is built, a
// handler that gets the run's Context, the options and the arguments, and the --json rule
// applied in one place.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "api/client.h"
#include "cli/context.h"
#include "cmd/command.h"

namespace vorl::cli {

/// Positional arguments, as the command's rules let them through.
using Args = std::vector<std::string>;

/// For commands without flags of their own.
struct NoOptions {};

/// Options of a command that prints JSON without --json (and so takes --jq alone) say so
/// with `static constexpr bool printsJSON = true`.
template <typename Options>
concept PrintsJSON = requires { requires Options::printsJSON; };

/// Adds the command `use` under `parent`. `define(command, options)` defines the flags bound to
/// an Options value that lives as long as the tree; `run` is called as run(ctx, options, args)
/// or run(ctx, options).
template <typename Options, typename Run, typename Define>
cmd::Command& addCommand(cmd::Command& parent, const Session& session, std::string use, std::string shortText,
                         Run run, Define define) {
  auto options = std::make_shared<Options>();
  auto& command = parent.addCommand(std::make_unique<cmd::Command>(std::move(use), std::move(shortText)));
  define(command, *options);
  command.run = [&session, options, run](cmd::Command& self, const Args& args) {
    Context ctx(session, self);
    if constexpr (!PrintsJSON<Options>) ctx.refuseJQWithoutJSON();
    if constexpr (std::is_invocable_v<Run, Context&, const Options&, const Args&>) {
      run(ctx, *options, args);
    } else {
      run(ctx, *options);
    }
  };
  return command;
}

/// The same for a command without flags of its own: run(ctx, args) or run(ctx).
template <typename Run>
cmd::Command& addCommand(cmd::Command& parent, const Session& session, std::string use, std::string shortText,
                         Run run) {
  return addCommand<NoOptions>(
      parent, session, std::move(use), std::move(shortText),
      [run](Context& ctx, const NoOptions&, const Args& args) {
        if constexpr (std::is_invocable_v<Run, Context&, const Args&>) {
          run(ctx, args);
        } else {
          run(ctx);
        }
      },
      [](cmd::Command&, NoOptions&) {});
}

/// Sends `request` with `client`: under --json prints the server's answer as it came,
/// otherwise decodes it as T and hands it to `render`.
template <typename T, typename Render>
void fetchAndShow(Context& ctx, api::Client& client, const api::Request& request, Render&& render) {
  const api::HttpResponse response = client.Send(request);
  if (ctx.json()) {
    ctx.printJSON(response);
    return;
  }
  render(api::Result<T>(response));
}

/// fetchAndShow with the repository's client.
template <typename T, typename Render>
void fetchAndShow(Context& ctx, const api::Request& request, Render&& render) {
  fetchAndShow<T>(ctx, ctx.client(), request, std::forward<Render>(render));
}

/// Sends `request` with the repository's client: under --json prints the server's answer,
/// otherwise checks its status and writes `done` on standard output.
inline void sendAndReport(Context& ctx, const api::Request& request, const std::string& done) {
  const api::HttpResponse response = ctx.client().Send(request);
  if (ctx.json()) {
    ctx.printJSON(response);
    return;
  }
  api::checkedBody(response);
  ctx.out() << done;
}

/// For a record already in hand: under --json sends `request` (the record's own GET) and
/// prints the server's answer, otherwise renders `record`.
template <typename T, typename Render>
void showOrPrintJSON(Context& ctx, const T& record, const api::Request& request, Render&& render) {
  if (ctx.json()) {
    ctx.printJSON(ctx.client().Send(request));
    return;
  }
  render(record);
}

}  // namespace vorl::cli
