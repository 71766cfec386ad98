/*
 * Carries the state of one run: output streams and their capture, colours, JSON printing, and the
 * repository, instance and clients that commands work with. Look-ups build on each other and are
 * kept after first use: the directory leads to the settings, these to the repository or instance,
 * and these to a client. The repository comes from -R/--repo when given, else from the clone in
 * the working directory; client() makes that choice and records it for repo(). Only the colour
 * decisions are locked, so the other first uses belong on one thread.
 */
#include "cli/core/context.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "base/display_width.h"
#include "base/terminal_text.h"
#include "base/error.h"
#include "base/url.h"
#include "base/utf8.h"
#include "base/jq_filter.h"
#include "base/json_indent.h"
#include "base/stream_write.h"
#include "base/terminal.h"
#include "api/curl_transport.h"
#include "cli/core/client_setup.h"
#include "cli/core/scope.h"
#include "cmd/command.h"
#include "repo/git.h"
#include "repo/repo.h"

namespace vorl::cli {
namespace {

bool envSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

std::string notForgeAddress(const std::string& remote, const std::string& url) {
  return "remote " + remote + " (" + url + ") is not the address of a forge";
}

Context::Context(const Session& session, cmd::Command& command, bool completing)
    : session_(session), command_(command), completing_(completing) {}

Context::~Context() = default;

std::ostream& Context::out() { return captured_ != nullptr ? *captured_ : command_.out(); }

// Text written through out() while `show` runs lands in the returned string. The previous target
// is put back even when `show` throws, so captures can be nested. Bytes sent to a separate JSON
// stream by rawOut() are not captured.
std::string Context::captureOut(const std::function<void()>& show) {
  std::ostringstream text;
  std::ostream* const before = captured_;
  captured_ = &text;
  try {
    show();
  } catch (...) {
    captured_ = before;
    throw;
  }
  captured_ = before;
  return text.str();
}

void Context::eraseLines(int lines) {
  // Our own cursor movement, which the text stream would show in caret notation.
  out().flush();
  // Moves to the start of the line `lines` rows up and clears from there to the end of the screen.
  // Pass at least 1, as terminals read a count of zero as one.
  rawOut() << "\x1b[" << lines << "F\x1b[J" << std::flush;
}

std::string Context::fitScreen(const std::string& text) const {
  // Cut as the terminal will show it: server text's control characters in caret notation.
  const std::string shown = base::terminalText(text);
  const int columns = base::terminalColumns(STDOUT_FILENO);
  // Without a known terminal width nothing is cut.
  return columns > 0 ? base::fitLines(shown, static_cast<std::size_t>(columns)) : shown;
}

// Counts the rows that `text` takes on the terminal, wrapped lines included. A final line break
// adds no row: "a\nb\n" counts 2.
int Context::screenLines(const std::string& text) {
  const int columns = base::terminalColumns(STDOUT_FILENO);
  int lines = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::size_t width = base::displayWidth(std::string_view(text).substr(start, end - start));
    // Rounds up: at 80 columns a width of 160 takes 2 rows and one of 200 takes (200 + 79) / 80 =
    // 3. An empty line still takes one, as does each line when the width of the terminal is
    // unknown.
    lines += columns > 0 && width > 0 ? static_cast<int>((width + columns - 1) / columns) : 1;
    start = end + 1;
  }
  return lines;
}

std::ostream& Context::err() { return command_.err(); }

std::ostream& Context::textOut() { return json() ? discard_ : out(); }

std::istream& Context::in() { return command_.in(); }

std::ostream& Context::rawOut() {
  out().flush();  // text written before stays before
  return session_.jsonOut != nullptr ? *session_.jsonOut : out();
}

// The first match wins, so NO_COLOR beats CLICOLOR_FORCE and an explicit --color beats both. Only
// standard output is coloured for completion; standard error still has to be a terminal.
bool Context::computeColor(int fd) const {
  const std::string& mode = session_.global.color;
  if (mode == "never") return false;
  if (mode == "always") return true;
  if (envSet("NO_COLOR")) return false;
  if (envSet("CLICOLOR_FORCE")) return true;
  // A completion answer is read by the shell script, which shows descriptions in colour.
  if (fd == STDOUT_FILENO && (completing_ || session_.completionRequest)) return true;
  return base::isTerminalFd(fd, false);
}

Palette Context::palette() {
  std::lock_guard<std::mutex> guard(colorLock_);
  if (!stdoutColor_) stdoutColor_ = computeColor(STDOUT_FILENO);
  return Palette(*stdoutColor_);
}

Palette Context::errPalette() {
  std::lock_guard<std::mutex> guard(colorLock_);
  if (!stderrColor_) stderrColor_ = computeColor(STDERR_FILENO);
  return Palette(*stderrColor_);
}

void Context::printAnswer(const api::Request& request, const api::HttpResponse& response) {
  const std::string& body = api::checkedBody(response);
  // A change that answers with nothing (204 No Content, an empty 200 or 201) prints nothing; a
  // read always has a document to show, so an empty one fails below like any invalid JSON.
  if (body.empty() && request.method != "GET") return;
  writeJSON(body);
}

void Context::writeJSON(const std::string& body) {
  // Filtered first: a failing filter prints nothing.
  if (!session_.global.jq) return base::writeIndentedJSON(rawOut(), body);
  base::writeAll(rawOut(), base::jqFilter(*session_.global.jq, body));
}

void Context::applyJsonRule(JsonRule rule) const {
  const std::string path = command_.commandPath();
  // Messages name the command without the root: "vorl issue list" becomes "issue list".
  const std::size_t space = path.find(' ');
  const std::optional<std::string> refusal = jqRefusal(rule, json(), filtering(),
                                                       space == std::string::npos ? path : path.substr(space + 1));
  if (refusal) throw base::Error(*refusal);
}

const std::string& Context::dir() {
  if (!dir_) dir_ = repo::workingDirectory();
  return *dir_;
}

const repo::RepoSettings& Context::settings() {
  if (!settings_) settings_ = repo::readRepoSettings(dir());
  return *settings_;
}

namespace {

/// Whether `dir` is inside a git working tree (asked only once detection has failed).
bool insideWorkingTree(const std::string& dir) {
  // The path itself is not needed: any failure of topLevel() counts as being outside, and only the
  // wording of the error depends on it.
  try {
    repo::topLevel(dir);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

const Repository& Context::repository() {
  if (!repository_) {
    // Works on a local value, which is stored only when all checks have passed. After an error the
    // next call starts over instead of returning half a repository.
    Repository found{settings(), "", {}};
    found.remote = repo::remoteName(found.settings);
    try {
      found.info = repo::detect(found.settings, dir(), found.remote);
    } catch (const std::exception& e) {
      if (!insideWorkingTree(dir())) {
        throw base::Error("detecting repo: not in a git repository: run inside a clone, or use -R [HOST/]OWNER/NAME");
      }
      throw base::wrap("detecting repo", e);
    }
    if (found.info.Host.empty()) {  // a local path or file:// address
      throw base::Error("detecting repo: " +
                        notForgeAddress(found.remote, repo::rawURL(found.settings, dir(), found.remote)));
    }
    repository_ = std::move(found);
  }
  return *repository_;
}

const Instance& Context::instance(const std::string& value) {
  // The first call decides for the whole run; a later call with another value gets the same
  // instance. The git settings are read only when no value names the instance.
  if (!instance_) instance_ = resolveInstance(dir(), value, value.empty() ? &settings() : nullptr);
  return *instance_;
}

api::Client& Context::instanceClient(const std::string& value) {
  if (!instanceClient_) instanceClient_ = std::make_unique<api::Client>(newInstanceClient(*this, instance(value)));
  return *instanceClient_;
}

const Instance& Context::instance() { return instance(givenInstance(command_)); }

api::Client& Context::instanceClient() { return instanceClient(givenInstance(command_)); }

std::unique_ptr<api::Transport> Context::newTransport() const {
  return session_.transport ? session_.transport() : api::newCurlTransport();
}

// Makes the client and sets repo_ along with it. Without -R both come from the clone; with -R they
// come from the flag, and the clone only supplies the name of a matching remote.
api::Client& Context::client() {
  if (client_) return *client_;
  const std::string named = givenRepo(command_);
  if (named.empty()) {
    client_ = std::make_unique<api::Client>(newClient(*this));
    // newClient() has already detected the repository, so this reads the kept value.
    repo_ = {repository().info.Owner, repository().info.Name};
  } else {
    // A malformed flag is thus reported without any look-up.
    repo_ = checkedRepoFlag(named).ref;  // before the instance is looked up
    const Instance& forge = repoInstance();
    // A host typed in -R may be anyone's: only git's credential helper, which keeps tokens by
    // host, gives it one; a registered instance gets its token as always.
    const bool registered = !forge.alias.empty() || checkedRepoFlag(named).forge.empty();
    // With `byHostOnly` vorl.token is not even read. "-R team/tool" names no host and counts as
    // registered; with a host in front, the instance needs an alias to count.
    client_ = std::make_unique<api::Client>(newInstanceClient(*this, forge, TokenTerms{.byHostOnly = !registered}));
    client_->Remote = remoteOf(forge.host(), repo_);
  }
  return *client_;
}

// Gives the remote only when the clone here is the very repository asked for, compared without
// regard to case: Team/Tool matches team/tool. An empty answer is no error here; cloneRemote()
// refuses it when a command needs the clone.
std::string Context::remoteOf(const std::string& host, const api::RepoRef& ref) {
  try {
    const Repository& here = repository();
    const bool same = base::toLowerUnicode(here.info.Host) == base::toLowerUnicode(host) &&
                      base::toLowerUnicode(here.info.Owner) == base::toLowerUnicode(ref.owner) &&
                      base::toLowerUnicode(here.info.Name) == base::toLowerUnicode(ref.name);
    return same ? here.remote : "";
  } catch (const std::exception&) {
    return "";  // no clone here, or none of a forge
  }
}

// Going through client() covers both ways of naming the repository: -R works here too when it
// names the clone's own repository.
const std::string& Context::cloneRemote(std::string_view work) {
  const api::Client& made = client();
  if (made.Remote.empty()) {
    throw base::Error(std::string(work) + " works in a clone of " + repo_.fullName() + ": run it inside one");
  }
  return repo::notOption(made.Remote, "remote");
}

// Picks the forge for the repository: the host in -R when there is one, else the instance given or
// found as usual. The result shares instance_ with instance(), so both agree for the rest of the
// run.
const Instance& Context::repoInstance() {
  const std::string named = givenRepo(command_);
  const std::string forge = named.empty() ? "" : checkedRepoFlag(named).forge;
  if (forge.empty()) {
    // Only for -R without a host and without --instance: the look-up then gets advice that suits
    // -R. It fills instance_, which the return below hands out.
    if (!instance_ && !named.empty() && !instanceGiven(command_)) {
      instance_ = resolveInstance(dir(), "", &settings(),
                                  "use -R HOST/OWNER/NAME, run inside a clone, or register a default with `vorl login URL`");
    }
    return instance();
  }
  // Two names for the forge could contradict each other, so the pair is refused before the host is
  // looked up.
  if (instanceGiven(command_)) throw base::Error("--instance cannot be used with a host in --repo");
  if (!instance_) instance_ = repoFlagForge(dir(), forge);
  return *instance_;
}

const api::RepoRef& Context::repo() {
  // Called for its effect: it fills repo_. Asking for the repository can therefore fail for any
  // reason that making a client can.
  client();
  return repo_;
}

// Builds the address without making a client, so no token is looked up. With "-R team/tool" the
// segments "issues" and "5" give the instance's address followed by /team/tool/issues/5.
std::string Context::pageURL(std::initializer_list<std::string_view> segments) {
  const std::string named = givenRepo(command_);
  if (named.empty()) return repository().info.pageURL(segments);
  const api::RepoRef ref = checkedRepoFlag(named).ref;
  return base::appendPathSegments(base::appendPathSegments(repoInstance().url, {ref.owner, ref.name}), segments);
}

}  // namespace vorl::cli
