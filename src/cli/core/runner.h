#pragma once
// The one runner of declared commands: it binds a declaration's options to its flags when the tree is
// built, and at run time applies the --json rule, sends the call, checks the status, prints the
// server's answer under --json, or decodes and shows it.
#include <memory>
#include <optional>
#include <thread>
#include <string>
#include <type_traits>
#include <utility>

#include "api/client.h"
#include "base/error.h"
#include "cli/core/context.h"
#include "cli/core/command_decl.h"
#include "cli/core/output.h"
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

/// Shows one answer of `call` as `decl` declares: the server's answer under --json, else the
/// decoded record through `render` (or the done-line).
template <typename Options, typename Record>
void showAnswer(Context& ctx, const CommandDecl<Options, Record>& decl, const Call& call, const api::HttpResponse& response,
                const Options& o, const Args& args, bool last = true) {
  const bool printsAnswer = ctx.json() && decl.json == JsonRule::ServerAnswer;
  if (decl.inspect) decl.inspect(response, args);
  if constexpr (std::is_same_v<Record, NoRecord>) {
    if (printsAnswer) return ctx.printAnswer(call.request, response);
    api::checkedBody(response);
    const std::string done = call.doneFor ? call.doneFor(response) : call.done;
    if (!done.empty()) ctx.out() << done << "\n";
  } else {
    if (printsAnswer && !decl.act && !decl.after) return ctx.printAnswer(call.request, response);
    const Record record = decodeAnswer<Record>(response);
    if (decl.act) decl.act(ctx, record, o, args);
    if (printsAnswer) {
      ctx.printAnswer(call.request, response);
    } else if (decl.render) {
      decl.render(ctx, record, o, args);
    } else if (!call.done.empty()) {
      ctx.out() << call.done << "\n";
    }
    if (decl.after && last) decl.after(ctx, record, o, args);
  }
}

/// A watch: the call sent again while `call.again` asks for it. Each reading is shown in place
/// of the one before on a terminal (else after a blank line); --json prints the last answer only.
template <typename Options, typename Record>
void watchCall(Context& ctx, const CommandDecl<Options, Record>& decl, const Call& call, api::Client& client,
               const Options& o, const Args& args) {
  const bool inPlace = !ctx.json() && isStdoutTerminal();
  int shown = 0;  // lines of the last reading on the terminal
  for (bool first = true;; first = false) {
    const api::HttpResponse response = call.send ? call.send(client) : client.send(call.request);
    const std::optional<std::chrono::milliseconds> wait = call.again(response);
    if (!wait) {
      if (inPlace && shown > 0) ctx.eraseLines(shown);
      else if (!first && !ctx.json()) ctx.out() << "\n";
      return showAnswer(ctx, decl, call, response, o, args);
    }
    if (!ctx.json()) {
      std::string reading = ctx.captureOut([&] { showAnswer(ctx, decl, call, response, o, args, false); });
      if (inPlace && shown > 0) ctx.eraseLines(shown);
      else if (!first) ctx.out() << "\n";
      if (inPlace) {
        // A row the terminal wraps would take more lines than the redraw erases: each is cut to fit.
        reading = ctx.fitScreen(reading);
        ctx.rawOut() << reading << std::flush;
      } else {
        ctx.out() << reading << std::flush;
      }
      shown = ctx.screenLines(reading);
    }
    std::this_thread::sleep_for(*wait);
  }
}

/// Runs `work`, a 404 answer to any of its requests worded by `notFound` when it is set (and
/// has words for these arguments).
template <typename Work>
void wordingNotFound(Context& ctx, const NotFound& notFound, const Args& args, Work work) {
  if (!notFound) return work();
  try {
    work();
  } catch (const api::StatusError& e) {
    if (e.status() != 404) throw;
    const std::string words = notFound(ctx, args);
    if (words.empty()) throw;
    throw base::Error(words);
  }
}

/// Sends `call` and shows the answer as `decl` declares.
template <typename Options, typename Record>
void runCallUnwrapped(Context& ctx, const CommandDecl<Options, Record>& decl, const CallFor<Record>& call,
                      const Options& o, const Args& args) {
  if constexpr (!std::is_same_v<Record, NoRecord>) {
    if (call.found && !(ctx.json() && decl.json == JsonRule::ServerAnswer) && decl.render) {
      return decl.render(ctx, *call.found, o, args);
    }
  }
  api::Client& client = call.client != nullptr ? *call.client : ctx.client();
  if (call.again) return watchCall(ctx, decl, call, client, o, args);
  showAnswer(ctx, decl, call, call.send ? call.send(client) : client.send(call.request), o, args);
}

/// runCallUnwrapped, its failures named by the call's step.
template <typename Options, typename Record>
void runCall(Context& ctx, const CommandDecl<Options, Record>& decl, const CallFor<Record>& call, const Options& o,
             const Args& args) {
  const auto run = [&] { wordingNotFound(ctx, decl.notFound, args, [&] { runCallUnwrapped(ctx, decl, call, o, args); }); };
  if (call.step.empty()) return run();
  try {
    run();
  } catch (const base::Error& e) {
    throw base::wrap(call.step, e);
  }
}

/// Runs a declared command: the --json rule first, then its own run or its call.
template <typename Options, typename Record>
void runDeclared(Context& ctx, const CommandDecl<Options, Record>& decl, const Options& o, const Args& args) {
  ctx.applyJsonRule(decl.json);
  if (decl.run) return wordingNotFound(ctx, decl.notFound, args, [&] { decl.run(ctx, o, args); });
  if (decl.produce) {
    Outcome outcome;
    wordingNotFound(ctx, decl.notFound, args, [&] { outcome = decl.produce(ctx, o, args); });
    if (ctx.json()) {
      for (const auto& failure : outcome.jsonFailures) ctx.err() << "Error: " << failure << "\n";
      const std::string document = outcome.buildJson ? outcome.buildJson() : std::move(outcome.json);
      if (!document.empty()) ctx.writeJSON(document);
    } else if (outcome.text) {
      outcome.text(ctx);
    }
    if (outcome.status != 0) throw cmd::ExitStatus(outcome.status);
    return;
  }
  std::optional<CallFor<Record>> call;
  wordingNotFound(ctx, decl.notFound, args, [&] { call = decl.call(ctx, o, args); });
  if (call) runCall(ctx, decl, *call, o, args);
}

/// Refuses a declaration that the runner could not carry out: a programming error, caught when the
/// tree is built.
template <typename Options, typename Record>
void checkDeclared(const cmd::Command& parent, const CommandDecl<Options, Record>& decl) {
  if (decl.json == JsonRule::Undeclared) {
    throw base::Error("command \"" + decl.use + "\" under " + parent.commandPath() + " declares no --json rule");
  }
  if (!decl.run && !decl.call && !decl.produce) {
    throw base::Error("command \"" + decl.use + "\" has no call, produce or run");
  }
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
  addScopeFlags(command, decl.scope);
  if (decl.complete) command.validArgsFunction = decl.complete(session);
  if (decl.completeWith) {
    command.validArgsFunction = [&session, options, with = decl.completeWith](cmd::Command& self, const Args& args,
                                                                             const std::string& word) {
      Context ctx(session, self, /*completing=*/true);
      return with(ctx, *options, args, word);
    };
  }
  if (decl.flags) decl.flags(command, *options);
  for (const auto& [flag, completer] : decl.flagCompletion) command.registerFlagCompletion(flag, completer(session));
  auto declared = std::make_shared<const CommandDecl<Options, Record>>(std::move(decl));
  command.run = [&session, options, declared](cmd::Command& self, const Args& args) {
    checkScope(self);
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

/// A group "`use`" under `parent`: running it alone prints its help; `longText` says more there.
CommandEntry group(std::string parent, std::string use, std::string shortText, std::string longText = "");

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
