#pragma once
// What one run of the command tree gives its handler: the streams, the global settings, the
// colour decisions and the repository's API client, each made on first use.
#include <functional>
#include <initializer_list>
#include <ostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "api/client.h"
#include "api/repo_ref.h"
#include "cli/core/instance.h"
#include "cli/core/json_rule.h"
#include "cli/core/output.h"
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

/// Makes the transport of each client a run builds.
using TransportFactory = std::function<std::unique_ptr<api::Transport>()>;

/// What every handler of one tree shares for a run: the global flags, the stream that --json
/// output goes to unchanged (the tree's own output stream shows text safely), whether the
/// command line is a completion request, and how clients reach the network.
struct Session {
  GlobalOptions global;
  std::ostream* jsonOut = nullptr;  ///< nullptr: the tree's output stream
  bool completionRequest = false;   ///< "__complete" or "__completeNoDesc" among the arguments
  TransportFactory transport;       ///< empty: libcurl
  /// Told of answers slow to come (the spinner on a terminal); nullptr: nobody.
  std::shared_ptr<const api::SlowAnswerWatch> slowAnswers;
};

/// The repository in the working directory and how it was found.
struct Repository {
  repo::RepoSettings settings;  ///< the branch and the configuration git reported
  std::string remote;           ///< the remote it was detected from
  repo::Info info;              ///< host, owner and name
};

/// "remote <remote> (<url>) is not the address of a forge": a local path or file:// address.
std::string notForgeAddress(const std::string& remote, const std::string& url);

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
  /// `text` as the terminal on standard output shows it (for rawOut: control characters of
  /// server text in caret notation, our colour codes bare), each line cut to the terminal's
  /// width when it is known.
  std::string fitScreen(const std::string& text) const;
  /// Standard error: notices and diagnostics, shown the same way.
  std::ostream& err();
  /// Standard input.
  std::istream& in();
  /// Standard output for bytes passed on unchanged (the --json stream).
  std::ostream& rawOut();
  /// What `show` writes to out(), captured instead of shown.
  std::string captureOut(const std::function<void()>& show);
  /// Moves the terminal's cursor up over the last `lines` lines of standard output and erases
  /// them (a reading redrawn in place).
  void eraseLines(int lines);
  /// How many lines `text` takes on the terminal of standard output, rows longer than the
  /// terminal is wide counted as the lines they wrap into.
  int screenLines(const std::string& text);
  /// Standard output for text written while a command works ("Uploaded x"); under --json
  /// such lines are dropped, since the JSON document is the whole output.
  std::ostream& textOut();

  /// The command being run, as its command line was parsed.
  const cmd::Command& command() const { return command_; }

  /// --json was given.
  bool json() const { return session_.global.json; }
  /// --jq was given.
  bool filtering() const { return session_.global.jq.has_value(); }
  /// --debug was given.
  bool debug() const { return session_.global.debug; }
  /// Who is told of answers slow to come; nullptr while completing or when nobody is.
  std::shared_ptr<const api::SlowAnswerWatch> slowAnswers() const {
    return completing_ ? nullptr : session_.slowAnswers;
  }
  /// Answering a completion request.
  bool completing() const { return completing_; }

  /// Colours of standard output; decided on first use.
  Palette palette();
  /// Colours of standard error; decided on first use.
  Palette errPalette();
  /// The colour rule for `fd` (1 or 2) with this run's --color, evaluated now and never cached.
  bool computeColor(int fd) const;

  /// Writes the answer to `request` re-indented, as the server sent it, to standard output.
  /// Throws on a status error and on a body that is not JSON, writing nothing then; only the
  /// empty answer to a change (204, an empty 200 or 201) writes nothing and succeeds.
  void printAnswer(const api::Request& request, const api::HttpResponse& response);
  /// Writes a JSON document to standard output: re-indented, or through the --jq filter.
  void writeJSON(const std::string& body);
  /// Refuses --jq where the command's rule lets none through (before anything is sent).
  void applyJsonRule(JsonRule rule) const;

  /// The working directory, read once.
  const std::string& dir();
  /// The configuration git reports in the working directory (remotes, vorl.remote,
  /// vorl.token), read on first use.
  const repo::RepoSettings& settings();
  /// The repository in the working directory, detected on first use.
  const Repository& repository();
  /// The client of the command's repository, made on first use: the one -R/--repo names (on
  /// the forge it names, else --instance, else the working directory's forge, else
  /// vorl.default), else the working directory's.
  api::Client& client();
  /// The git remote through which this clone reaches the command's repository, for the work
  /// that needs one (`pr checkout`); throws "<work> works in a clone of OWNER/NAME: run it
  /// inside one" where -R names a repository this is no clone of, and refuses a remote name git
  /// would read as an option.
  const std::string& cloneRemote(std::string_view work);
  /// Owner and name of the command's repository (the one client() reaches); makes the client
  /// too, so that libcurl loads while git answers.
  const api::RepoRef& repo();
  /// The web page of the command's repository, or the page `segments` names below it.
  std::string pageURL(std::initializer_list<std::string_view> segments = {});
  /// The instance `value` names (alias, host or URL; empty: the repository's host, then
  /// vorl.default), resolved on first use.
  const Instance& instance(const std::string& value);
  /// The client of that instance, made on first use.
  api::Client& instanceClient(const std::string& value);
  /// The forge of the repository -R/--repo names, as client() chooses it.
  const Instance& repoInstance();
  /// The instance and client of the command's --instance (empty when not given).
  const Instance& instance();
  api::Client& instanceClient();
  /// A transport for a new client: the session's, else libcurl.
  std::unique_ptr<api::Transport> newTransport() const;

 private:
  /// The remote of the working directory's repository when it is `ref` on `host`, else empty.
  std::string remoteOf(const std::string& host, const api::RepoRef& ref);

  const Session& session_;
  cmd::Command& command_;
  bool completing_;
  std::mutex colorLock_;
  std::optional<bool> stdoutColor_;
  std::optional<bool> stderrColor_;
  std::optional<std::string> dir_;
  std::ostream discard_{nullptr};
  std::ostream* captured_ = nullptr;
  std::optional<repo::RepoSettings> settings_;
  std::optional<Repository> repository_;
  std::unique_ptr<api::Client> client_;
  api::RepoRef repo_;
  std::optional<Instance> instance_;
  std::unique_ptr<api::Client> instanceClient_;
};

}  // namespace vorl::cli
