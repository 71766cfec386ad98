/*
 * Carries the state of one run: it passes on the command's streams, decides about colour, prints
 * JSON answers, and finds the repository, instance and clients on first use. Each found value is
 * kept in an optional or a pointer, so later calls return the same object and their references
 * stay good as long as the context. The working directory comes first, because repository and
 * instance look-ups start from it. Only the colour decisions are made under a lock; the other
 * values are filled without one.
 */
#include "cli/context.h"

#include <unistd.h>

#include <cstdlib>

#include "base/error.h"
#include "base/jq_filter.h"
#include "base/json_indent.h"
#include "base/stream_write.h"
#include "base/terminal.h"
#include "api/curl_transport.h"
#include "cli/client_setup.h"
#include "cmd/command.h"
#include "repo/repo.h"

namespace vorl::cli {
namespace {

// A variable that is set but empty counts as not set.
bool envSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

Context::Context(const Session& session, cmd::Command& command, bool completing)
    : session_(session), command_(command), completing_(completing) {}

Context::~Context() = default;

std::ostream& Context::out() { return command_.out(); }

std::ostream& Context::err() { return command_.err(); }

std::istream& Context::in() { return command_.in(); }

std::ostream& Context::rawOut() {
  out().flush();  // text written before stays before
  return session_.jsonOut != nullptr ? *session_.jsonOut : out();
}

// The first match wins: --color, then NO_COLOR, then CLICOLOR_FORCE, then completion, then whether
// `fd` is a terminal. A mode other than "never" and "always" is handled like "auto".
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

// The lock lets several threads ask for colours at once; the first one decides for the whole run.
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
  // The root's name is cut off for the message: "vorl issue list" becomes "issue list", and a path
  // without a space stays whole.
  const std::size_t space = path.find(' ');
  const std::optional<std::string> refusal = jqRefusal(rule, json(), filtering(),
                                                       space == std::string::npos ? path : path.substr(space + 1));
  if (refusal) throw base::Error(*refusal);
}

const std::string& Context::dir() {
  if (!dir_) dir_ = repo::workingDirectory();
  return *dir_;
}

const Repository& Context::repository() {
  if (!repository_) {
    Repository found{repo::readRepoSettings(dir()), "", {}};
    found.remote = repo::remoteName(found.settings);
    try {
      found.info = repo::Detect(found.settings, dir(), found.remote);
    } catch (const std::exception& e) {
      throw base::wrap("detecting repo", e);
    }
    // Stored only after detection succeeded, so a failed attempt leaves nothing behind and the
    // next call tries again.
    repository_ = std::move(found);
  }
  return *repository_;
}

const Instance& Context::instance(const std::string& value) {
  if (!instance_) instance_ = resolveInstance(dir(), value);
  return *instance_;
}

api::Client& Context::instanceClient(const std::string& value) {
  if (!instanceClient_) instanceClient_ = std::make_unique<api::Client>(newInstanceClient(*this, instance(value)));
  return *instanceClient_;
}

// A factory in the session takes the place of libcurl for the clients made in this run.
std::unique_ptr<api::Transport> Context::newTransport() const {
  return session_.transport ? session_.transport() : api::newCurlTransport();
}

api::Client& Context::client() {
  if (!client_) client_ = std::make_unique<api::Client>(newClient(*this));
  return *client_;
}

}  // namespace vorl::cli
