#pragma once
// What one run of the command tree gives its handler: the streams, the global settings, the
// colour decisions and the repository's API client, each made on first use.
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "api/client.h"
#include "cli/output.h"
#include "repo/repo.h"

namespace vorl::cmd {
class Command;
}

namespace vorl::cli {

/// The global flags, bound on the root command.
struct GlobalOptions {
  bool json = false;
  std::string color = "auto";
  bool debug = false;
  std::optional<std::string> jq;  ///< --jq: filter for JSON output
};

/// What every handler of one tree shares for a run: the global flags and the stream that
/// --json output goes to unchanged (the tree's own output stream shows text safely).
struct Session {
  GlobalOptions global;
  std::ostream* jsonOut = nullptr;  ///< nullptr: the tree's output stream
};

/// The repository in the working directory and how it was found.
struct Repository {
  repo::RepoSettings settings;  ///< the branch and the configuration git reported
  std::string remote;           ///< the remote it was detected from
  repo::Info info;              ///< host, owner and name
};

/// The per-run context of a handler or completion provider.
class Context {
 public:
  /// `completing`: answering a completion request, whose output the shell script shows.
  Context(const Session& session, cmd::Command& command, bool completing = false);
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  ~Context();

  /// Standard output: text for people, control characters shown safely.
  std::ostream& out();
  /// Standard error: notices and diagnostics, shown the same way.
  std::ostream& err();
  /// Standard input.
  std::istream& in();
  /// Standard output for bytes passed on unchanged (the --json stream).
  std::ostream& rawOut();

  /// --json was given.
  bool json() const { return session_.global.json; }
  /// --jq was given.
  bool filtering() const { return session_.global.jq.has_value(); }
  /// --debug was given.
  bool debug() const { return session_.global.debug; }
  /// Answering a completion request.
  bool completing() const { return completing_; }

  /// Colours of standard output; decided on first use.
  Palette palette();
  /// Colours of standard error; decided on first use.
  Palette errPalette();
  /// The colour rule for `fd` (1 or 2) with this run's --color, evaluated now and never cached.
  bool computeColor(int fd) const;

  /// Writes a 2xx answer's body re-indented, as the server sent it, to standard output; an
  /// empty body writes nothing; throws on a status error or invalid JSON and writes nothing then.
  void printJSON(const api::HttpResponse& response);
  /// Writes a JSON document to standard output: re-indented, or through the --jq filter.
  void writeJSON(const std::string& body);
  /// Refuses --jq for a run that prints no JSON.
  void refuseJQWithoutJSON() const;

  /// The working directory, read once.
  const std::string& dir();
  /// The repository in the working directory, detected on first use.
  const Repository& repository();
  /// The client of that repository, made on first use.
  api::Client& client();

 private:
  const Session& session_;
  cmd::Command& command_;
  bool completing_;
  std::mutex colorLock_;
  std::optional<bool> stdoutColor_;
  std::optional<bool> stderrColor_;
  std::optional<std::string> dir_;
  std::optional<Repository> repository_;
  std::unique_ptr<api::Client> client_;
};

}  // namespace vorl::cli
