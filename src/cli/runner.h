#pragma once
// The one runner of declared commands: it binds a spec's options to its flags when the tree is
// built, and at run time applies the --json rule, sends the call, checks the status, prints the
// server's answer under --json, or decodes and shows it.
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "api/client.h"
#include "base/error.h"
#include "cli/context.h"
#include "cli/spec.h"
#include "cmd/command.h"

namespace vorl::cli {

/// The answer decoded as T, after its status was checked.
template <typename T>
T decodeAnswer(const api::HttpResponse& response) {
  return api::Result<T>(response);
}
/// For a command whose answer takes one of two forms, decoded by its renderer: the answer
/// itself once its status was checked.
template <>
inline api::HttpResponse decodeAnswer<api::HttpResponse>(const api::HttpResponse& response) {
  api::checkedBody(response);
  return response;
}

/// Sends `call` and shows the answer as `spec` declares.
template <typename Options, typename Record>
void runCall(Context& ctx, const CommandSpec<Options, Record>& spec, const Call& call, const Options& o,
             const Args& args) {
  const bool printsAnswer = ctx.json() && spec.json == JsonRule::ServerAnswer;
  if constexpr (!std::is_same_v<Record, NoRecord>) {
    if (call.found.has_value() && !printsAnswer) {
      return spec.render(ctx, std::any_cast<const Record&>(call.found), o, args);
    }
  }
  const api::HttpResponse response = (call.client != nullptr ? *call.client : ctx.client()).Send(call.request);
  if (spec.inspect) spec.inspect(response, args);
  if constexpr (std::is_same_v<Record, NoRecord>) {
    if (printsAnswer) return ctx.printAnswer(call.request, response);
    api::checkedBody(response);
  } else {
    if (printsAnswer && !spec.act) return ctx.printAnswer(call.request, response);
    const Record record = decodeAnswer<Record>(response);
    if (spec.act) spec.act(ctx, record, o, args);
    if (printsAnswer) return ctx.printAnswer(call.request, response);
    if (spec.render) return spec.render(ctx, record, o, args);
  }
  if (!call.done.empty()) ctx.out() << call.done << "\n";
}

/// Runs a declared command: the --json rule first, then its own run or its call.
template <typename Options, typename Record>
void runSpec(Context& ctx, const CommandSpec<Options, Record>& spec, const Options& o, const Args& args) {
  ctx.applyJsonRule(spec.json);
  if (spec.run) return spec.run(ctx, o, args);
  if (const std::optional<Call> call = spec.call(ctx, o, args)) runCall(ctx, spec, *call, o, args);
}

/// Refuses a spec that the runner could not carry out: a programming error, caught when the
/// tree is built.
template <typename Options, typename Record>
void checkSpec(const cmd::Command& parent, const CommandSpec<Options, Record>& spec) {
  if (spec.json == JsonRule::Undeclared) {
    throw base::Error("command \"" + spec.use + "\" under " + parent.commandPath() + " declares no --json rule");
  }
  if (!spec.run && !spec.call) throw base::Error("command \"" + spec.use + "\" has neither a call nor a run");
}

/// Adds the command `spec` declares under `parent`.
template <typename Options, typename Record>
cmd::Command& addSpec(cmd::Command& parent, const Session& session, CommandSpec<Options, Record> spec) {
  checkSpec(parent, spec);
  auto options = std::make_shared<Options>();
  auto& command = parent.addCommand(std::make_unique<cmd::Command>(spec.use, spec.shortText));
  command.args = spec.args;
  command.argValidators = spec.validators;
  command.aliases = spec.aliases;
  command.longText = spec.longText;
  if (spec.complete) command.validArgsFunction = spec.complete(session);
  if (spec.flags) spec.flags(command, *options);
  for (const auto& [flag, completer] : spec.flagCompletion) command.registerFlagCompletion(flag, completer(session));
  auto declared = std::make_shared<const CommandSpec<Options, Record>>(std::move(spec));
  command.run = [&session, options, declared](cmd::Command& self, const Args& args) {
    Context ctx(session, self);
    runSpec(ctx, *declared, *options, args);
  };
  return command;
}

/// The table entry of `spec` under the group at `parent` ("" for the root).
template <typename Options, typename Record>
CommandEntry command(std::string parent, CommandSpec<Options, Record> spec) {
  std::string use = spec.use;
  return {std::move(parent), std::move(use),
          [spec = std::move(spec)](cmd::Command& at, const Session& session) -> cmd::Command& {
            return addSpec(at, session, spec);
          }};
}

/// A group "`use`" under `parent`: running it alone prints its help.
CommandEntry group(std::string parent, std::string use, std::string shortText);

/// The table entry of a list command and its twin `twinName` under the root ("List x (alias
/// for 'group list')"): one spec, two commands.
template <typename Options, typename Record>
CommandEntry listWithTwin(std::string parent, std::string twinName, CommandSpec<Options, Record> spec) {
  std::string use = spec.use;
  return {std::move(parent), std::move(use),
          [spec = std::move(spec), twinName](cmd::Command& at, const Session& session) -> cmd::Command& {
            cmd::Command& list = addSpec(at, session, spec);
            auto twin = spec;
            twin.use = twinName;
            twin.shortText = spec.shortText + " (alias for '" + at.name() + " " + list.name() + "')";
            addSpec(at.root(), session, std::move(twin));
            return list;
          }};
}

}  // namespace vorl::cli
