/*
 * Exchanges key=value lines with git's credential system to look up and store the passwords used
 * as API tokens. findCredential asks for the repository's own host first and spends a network
 * probe on a redirect target only when that gives nothing. A failed look-up reads as an empty
 * password, while a failed store throws.
 */
#include "repo/credential.h"

#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/utf8.h"
#include "repo/git.h"
#include "repo/repo.h"

namespace vorl::repo {
namespace {

// git must never prompt on the terminal: a missing credential is an answer, not a question.
const std::vector<std::string> kNoPrompt = {"GIT_TERMINAL_PROMPT=0"};

}  // namespace

std::string passwordFromAnswer(std::string_view answer) {
  while (!answer.empty()) {
    const auto nl = answer.find('\n');
    std::string_view line = answer.substr(0, nl);
    answer = nl == std::string_view::npos ? std::string_view() : answer.substr(nl + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const auto eq = line.find('=');
    // The split is at the first "=", so "password=a=b" yields "a=b". The first password line ends
    // the search even when its value is empty.
    if (eq != std::string_view::npos && line.substr(0, eq) == "password") return std::string(line.substr(eq + 1));
  }
  return {};
}

std::string credentialFill(const std::string& dir, const std::string& host) {
  // The blank line ends the description git reads from standard input.
  const base::ProcessResult r =
      runGit(dir, {"credential", "fill"}, GitIo{"protocol=https\nhost=" + host + "\n\n", kNoPrompt});
  return r.ok() ? passwordFromAnswer(r.out) : std::string();
}

void storeCredential(const std::string& dir, const std::string& host, const std::string& username,
                     const std::string& password) {
  GitIo io{"protocol=https\nhost=" + host + "\nusername=" + username + "\npassword=" + password + "\n\n", kNoPrompt};
  // Standard error stays captured, because the exception below quotes it.
  io.out = base::StreamMode::Discard;
  const base::ProcessResult r = runGit(dir, {"credential", "approve"}, io);
  if (!r.ok()) {
    throw base::Error("git credential approve: " + std::string(r.error().what()) + ": " + base::trimSpace(r.err),
                      r.exitStatus);
  }
}

FoundCredential findCredential(const Info& info, const std::string& dir) {
  if (std::string token = credentialFill(dir, info.Host); !token.empty()) return {token, info.Host};
  const std::string redirected = info.resolveRedirectHost();
  // resolveRedirectHost answers Host itself when there is no redirect or the probe fails, and
  // asking git again for the same host would gain nothing.
  if (redirected != info.Host) {
    if (std::string token = credentialFill(dir, redirected); !token.empty()) return {token, redirected};
  }
  throw base::Error("no credentials for " + info.Host + " (via git credential fill)");
}

std::string Info::credential(const std::string& dir) const { return findCredential(*this, dir).token; }

}  // namespace vorl::repo
