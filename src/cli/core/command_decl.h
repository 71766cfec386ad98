#pragma once
// A command declared as data: its place in the tree, texts, argument rule, completion, flags,
// the request it sends and how the answer is shown. Each family lists its commands in one
// table (a CommandTable); the tree is built from the tables (tree.h) and every declared
// command is carried out by one runner (runner.h).
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "api/client.h"
#include "api/paging.h"
#include "cli/core/context.h"
#include "cli/core/json_rule.h"
#include "cli/core/scope.h"
#include "cmd/command.h"

namespace vorl::cli {

/// Positional arguments, as the command's rules let them through.
using Args = std::vector<std::string>;

/// For commands without flags of their own.
struct NoOptions {};

/// For commands whose answer is used for its status only: the runner checks it and prints
/// the call's done-line.
struct NoRecord {};

/// The request a command sends and, for an answer used for its status only, the line printed
/// after it succeeded (with a line break; empty: nothing).
struct Call {
  api::Request request;
  std::string done = {};
  /// The done-line when it depends on the answer (created or updated); used instead of `done`.
  std::function<std::string(const api::HttpResponse&)> doneFor = {};
  api::Client* client = nullptr;  ///< who sends it; nullptr: the repository's client
  /// Sends the call when one request is not all of it (the pages of a listing); its answer
  /// stands for the answer to `request`.
  std::function<api::HttpResponse(api::Client&)> send = {};
  /// A watch: after an answer, how long to wait before asking again (nothing: this answer is
  /// the last). The runner shows each answer, in place on a terminal; --json prints the last.
  std::function<std::optional<std::chrono::milliseconds>(const api::HttpResponse&)> again = {};
  /// What the request does, for its errors ("<step>: <cause>"); empty: the cause alone.
  std::string step = {};
};

/// The call of a command whose answer is decoded as Record, with the record already in hand
/// when the command found it in a listing: text shows that one and nothing is sent; --json
/// still sends `request`, for the server's own answer.
template <typename Record>
struct CallFor : Call {
  std::optional<Record> found;
  CallFor(Call call, std::optional<Record> inHand = std::nullopt) : Call(std::move(call)), found(std::move(inHand)) {}
};

/// What a command of several steps yields: the JSON document that --json prints (--jq filters
/// it) and, for text, what is shown once the work is done (lines written while it goes use
/// Context::textOut, which --json silences).
struct Outcome {
  /// Empty: --json prints no document (the failures below say why).
  std::string json;
  /// Builds the document in place of `json`, once and only when --json prints it: for a
  /// document as large as the answers it is made of, which the text never needs.
  std::function<std::string()> buildJson = {};
  std::function<void(Context&)> text = {};
  /// Under --json, the parts the document leaves out because they failed, each shown as an
  /// error line (text shows them in place).
  std::vector<std::string> jsonFailures = {};
  /// The exit status once it is shown: 1 when a part failed.
  int status = 0;
};

/// How a listing is read (pagedCall).
struct Paging {
  /// Items wanted; below 1, the first page alone, sized by the server.
  int64_t limit;
  /// Items the first page asks for at most; when the server cuts the first page short of it
  /// (its own cap) while more exist, the pages after it are asked at the size it used.
  int64_t pageSize = 50;
  /// The page the user chose (--page): that page alone, with a notice when the server cut it
  /// short.
  std::optional<int64_t> page = std::nullopt;
  /// The member of an envelope that holds the items; empty: the answer is their array.
  std::string member = {};
};

/// The call of a listing that `client` reads page by page (api::fetchPages): --json prints
/// the merged pages, `render` gets them decoded. Its request is the first page's, exactly as
/// `pages` builds it.
Call pagedCall(Context& ctx, api::Client& client, api::PageRequest pages, Paging paging);

/// What a page of the user's own (`--page`) says on standard error when the server answered
/// `count` of `limit` items out of `total` (negative: unknown), `link` its Link header: the rows
/// it shows when they are not the ones asked for ("showing 51–75 of 75"), and the server's
/// maximum when it cut the page short while more follow.
std::optional<std::string> pageNotice(int64_t page, int64_t limit, int64_t count, int64_t total,
                                      const std::string& link);

/// The error of a command whose request was answered 404: what was not found, worded from the
/// command's arguments and context (empty: the server's words stand).
using NotFound = std::function<std::string(Context&, const Args&)>;

/// "<what><first argument> not found in OWNER/NAME" ("pull request #" gives "pull request #9
/// not found in team/tool"); none without an argument.
NotFound argumentNotFound(std::string what);
/// "repository OWNER/NAME not found": the repository the command works on.
NotFound repositoryNotFound();

/// Gives the completion function of a command once the tree's session is known.
using Completer = std::function<cmd::CompletionFunc(const Session&)>;
/// Completers of flag values, by flag name.
using FlagCompleters = std::vector<std::pair<std::string, Completer>>;

/// One command. One of `call` (the runner sends it, applies --json and shows the answer with
/// `render` or the done-line), `produce` (several steps, whose outcome the runner prints) or
/// `run` (no JSON; the command does its own sending and showing) is set.
template <typename Options = NoOptions, typename Record = NoRecord>
struct CommandDecl {
  using OptionsType = Options;
  using RecordType = Record;
  /// Hands over the decoded answer with the options and arguments.
  using RecordStep = std::function<void(Context&, const Record&, const Options&, const Args&)>;

  std::string use;
  std::string shortText;
  JsonRule json = JsonRule::Undeclared;
  /// Where it works; most commands work on a repository, and so take -R/--repo.
  Scope scope = Scope::Repository;
  cmd::Args args = cmd::Args::any();
  /// The i-th checks positional argument i before anything runs.
  std::vector<cmd::ArgValidator> validators = {};
  Completer complete = {};
  /// Completes positional arguments from the options bound so far (the flags typed before the
  /// word); used instead of `complete` when set.
  std::function<cmd::Completion(Context&, const Options&, const Args&, const std::string&)> completeWith = {};
  /// Binds the flags to an Options value that lives as long as the tree.
  std::function<void(cmd::Command&, Options&)> flags = {};
  /// Completes flag values from the forge (fixed lists are registered with the flags).
  FlagCompleters flagCompletion = {};
  /// Builds the request; may first resolve names or ask the user (nothing: stop, send nothing).
  std::function<std::optional<CallFor<Record>>(Context&, const Options&, const Args&)> call = {};
  /// Looks at the answer before anything else, in both output modes (a status the command
  /// words itself).
  std::function<void(const api::HttpResponse&, const Args&)> inspect = {};
  /// Runs on the decoded answer whatever --json says (work that the answer enables).
  RecordStep act = {};
  /// Shows the decoded answer when --json does not print it.
  RecordStep render = {};
  /// Runs on the decoded answer after it was shown or printed (an exit status it gives).
  RecordStep after = {};
  /// A command of several requests and steps: the runner prints its outcome.
  std::function<Outcome(Context&, const Options&, const Args&)> produce = {};
  /// The whole command, for one that prints no JSON and is more than a request and its answer.
  std::function<void(Context&, const Options&, const Args&)> run = {};
  /// What a 404 answer to the command means ("release v9 not found"), for the command's
  /// error instead of the server's words; empty: the server's.
  NotFound notFound = {};
  std::vector<std::string> aliases = {};
  std::string longText = {};
};

/// One entry of a family's table: where it goes (the path of its parent below the root, ""
/// for the root itself) and how it adds itself there.
struct CommandEntry {
  std::string parent;
  std::string use;
  std::function<cmd::Command&(cmd::Command& parent, const Session& session)> add;
};

/// A family's commands.
using CommandTable = std::vector<CommandEntry>;

}  // namespace vorl::cli
