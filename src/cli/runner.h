#pragma once
// The one runner of declared commands: it binds a declaration's options to its flags when the tree is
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
#include "cli/command_decl.h"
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

/// Sends `call` and shows the answer as `decl` declares.
template <typename Options, typename Record>
void runCall(Context& ctx, const CommandDecl<Options, Record>& decl, const Call& call, const Options& o,
             const Args& args) {
  const bool printsAnswer = ctx.json() && decl.json == JsonRule::ServerAnswer;
  if constexpr (!std::is_same_v<Record, NoRecord>) {
    if (call.found.has_value() && !printsAnswer) {
      return decl.render(ctx, std::any_cast<const Record&>(call.found), o, args);
    }
  }
  api::Client& client = call.client != nullptr ? *call.client : ctx.client();
  const api::HttpResponse response = call.send ? call.send(client) : client.Send(call.request);
  if (decl.inspect) decl.inspect(response, args);
  if constexpr (std::is_same_v<Record, NoRecord>) {
    if (printsAnswer) return ctx.printAnswer(call.request, response);
    api::checkedBody(response);
  } else {
    if (printsAnswer && !decl.act) return ctx.printAnswer(call.request, response);
    const Record record = decodeAnswer<Record>(response);
    if (decl.act) decl.act(ctx, record, o, args);
    if (printsAnswer) return ctx.printAnswer(call.request, response);
    if (decl.render) return decl.render(ctx, record, o, args);
  }
  if (!call.done.empty()) ctx.out() << call.done << "\n";
}

/// Runs a declared command: the --json rule first, then its own run or its call.
template <typename Options, typename Record>
void runDeclared(Context& ctx, const CommandDecl<Options, Record>& decl, const Options& o, const Args& args) {
  ctx.applyJsonRule(decl.json);
  if (decl.run) return decl.run(ctx, o, args);
  if (const std::optional<Call> call = decl.call(ctx, o, args)) runCall(ctx, decl, *call, o, args);
}

/// Refuses a declaration that the runner could not carry out: a programming error, caught when the
/// tree is built.
template <typename Options, typename Record>
void checkDeclared(const cmd::Command& parent, const CommandDecl<Options, Record>& decl) {
  if (decl.json == JsonRule::Undeclared) {
    throw base::Error("command \"" + decl.use + "\" under " + parent.commandPath() + " declares no --json rule");
  }
  if (!decl.run && !decl.call) throw base::Error("command \"" + decl.use + "\" has neither a call nor a run");
}

/// Adds the command `decl` declares under `parent`.
template <typename Options, typename Record>
cmd::Command& addDeclared(cmd::Command& parent, const Session& session, CommandDecl<Options, Record> decl) {
  checkDeclared(parent, decl);
  auto options = std::make_shared<Options>();
  auto& command = parent.addCommand(std::make_unique<cmd::Command>(decl.use, decl.shortText));
  command.args = decl.args;
  command.argValidators = decl.validators;
  command.aliases = decl.aliases;
  command.longText = decl.longText;
  if (decl.complete) command.validArgsFunction = decl.complete(session);
  if (decl.flags) decl.flags(command, *options);
  for (const auto& [flag, completer] : decl.flagCompletion) command.registerFlagCompletion(flag, completer(session));
  auto declared = std::make_shared<const CommandDecl<Options, Record>>(std::move(decl));
  command.run = [&session, options, declared](cmd::Command& self, const Args& args) {
    Context ctx(session, self);
    runDeclared(ctx, *declared, *options, args);
  };
  return command;
}

/// The table entry of `decl` under the group at `parent` ("" for the root).
template <typename Options, typename Record>
CommandEntry command(std::string parent, CommandDecl<Options, Record> decl) {
  std::string use = decl.use;
  return {std::move(parent), std::move(use),
          [decl = std::move(decl)](cmd::Command& at, const Session& session) -> cmd::Command& {
            return addDeclared(at, session, decl);
          }};
}

/// A group "`use`" under `parent`: running it alone prints its help.
CommandEntry group(std::string parent, std::string use, std::string shortText);

/// The table entry of a list command and its twin `twinName` under the root ("List x (alias
/// for 'group list')"): one declaration, two commands.
template <typename Options, typename Record>
CommandEntry listWithTwin(std::string parent, std::string twinName, CommandDecl<Options, Record> decl) {
  std::string use = decl.use;
  return {std::move(parent), std::move(use),
          [decl = std::move(decl), twinName](cmd::Command& at, const Session& session) -> cmd::Command& {
            cmd::Command& list = addDeclared(at, session, decl);
            auto twin = decl;
            twin.use = twinName;
            twin.shortText = decl.shortText + " (alias for '" + at.name() + " " + list.name() + "')";
            addDeclared(at.root(), session, std::move(twin));
            return list;
          }};
}

}  // namespace vorl::cli
