#include "repo/config.h"

#include <chrono>

#include "api/curl_transport.h"
#include "base/error.h"
#include "base/quote.h"
#include "base/url.h"
#include "base/utf8.h"
#include "repo/git.h"
#include "repo/repo.h"

namespace vorl::repo {
namespace {

// git must never prompt on the terminal: a missing credential is an answer, not a question.
const std::vector<std::string> kNoPrompt = {"GIT_TERMINAL_PROMPT=0"};

std::string joinArgs(const std::vector<std::string>& args) {
  std::string out;
  for (const auto& a : args) out += (out.empty() ? "" : " ") + a;
  return out;
}

}  // namespace

std::string credentialFill(const std::string& dir, const std::string& host) {
  const base::ProcessResult r =
      runGit(dir, {"credential", "fill"}, "protocol=https\nhost=" + host + "\n\n", kNoPrompt);
  if (!r.ok()) return {};
  std::string_view out = r.out;
  while (!out.empty()) {
    const auto nl = out.find('\n');
    std::string_view line = out.substr(0, nl);
    out = nl == std::string_view::npos ? std::string_view() : out.substr(nl + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const auto eq = line.find('=');
    if (eq != std::string_view::npos && line.substr(0, eq) == "password") return std::string(line.substr(eq + 1));
  }
  return {};
}

void StoreCredential(const std::string& dir, const std::string& host, const std::string& username,
                     const std::string& password) {
  base::ProcessSpec child;
  child.argv = {"git", "credential", "approve"};
  child.dir = dir;
  child.input = "protocol=https\nhost=" + host + "\nusername=" + username + "\npassword=" + password + "\n\n";
  child.out = base::StreamMode::Discard;
  child.extraEnv = kNoPrompt;
  const base::ProcessResult r = base::runProcess(child);
  if (!r.ok()) {
    throw base::Error("git credential approve: " + std::string(r.error().what()) + ": " + base::trimSpace(r.err),
                      r.exitStatus);
  }
}

void gitRun(const std::vector<std::string>& args) {
  base::ProcessSpec child;
  child.argv.emplace_back("git");
  child.argv.insert(child.argv.end(), args.begin(), args.end());
  child.out = base::StreamMode::Discard;
  const base::ProcessResult r = base::runProcess(child);
  if (r.ok()) return;
  const std::string stderrText = base::trimSpace(r.err);
  std::string message = "git " + joinArgs(args) + ": " + r.error().what();
  if (!stderrText.empty()) message += ": " + stderrText;
  throw base::Error(message, r.exitStatus);
}

std::string GlobalConfig(const std::string& key) { return gitOutput("", {"config", "--global", "--get", key}); }

void SetGlobalConfig(const std::string& key, const std::string& value) {
  gitRun({"config", "--global", key, value});
}

void UnsetGlobalConfig(const std::string& key) {
  try {
    gitRun({"config", "--global", "--unset", key});
  } catch (const base::Error& e) {
    if (e.exitStatus() != 5) throw;  // 5: the key was not set
  }
}

void RemoveGlobalSection(const std::string& section) { gitRun({"config", "--global", "--remove-section", section}); }

std::map<std::string, std::string> ConfigRegexp(const std::string& dir, const std::string& pattern) {
  std::map<std::string, std::string> entries;
  const std::string out = gitOutput(dir, {"config", "--get-regexp", pattern});
  std::string_view rest = out;
  while (!rest.empty()) {
    const auto nl = rest.find('\n');
    const std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    if (line.empty()) continue;
    const auto sp = line.find(' ');
    if (sp == std::string_view::npos) {
      entries[std::string(line)] = "";
    } else {
      entries[std::string(line.substr(0, sp))] = std::string(line.substr(sp + 1));
    }
  }
  return entries;
}

std::string Info::resolveRedirectHost() const {
  try {
    auto transport = api::newCurlTransport();
    transport->setTimeout(std::chrono::seconds(5));
    const api::HttpResponse resp = transport->send(api::HttpRequest{"HEAD", APIURL(), {}, std::nullopt});
    if (resp.status < 300 || resp.status > 399) return Host;
    const base::Url location = base::parseUrl(resp.header("Location"));
    const std::string host = location.hostname();
    return host.empty() ? Host : host;
  } catch (const std::exception&) {
    return Host;  // unreachable or unparsable: no redirect to follow
  }
}

FoundCredential findCredential(const Info& info, const std::string& dir) {
  if (std::string token = credentialFill(dir, info.Host); !token.empty()) return {token, info.Host};
  const std::string redirected = info.resolveRedirectHost();
  if (redirected != info.Host) {
    if (std::string token = credentialFill(dir, redirected); !token.empty()) return {token, redirected};
  }
  throw base::Error("no credentials for " + info.Host + " (via git credential fill)");
}

std::string Info::Credential(const std::string& dir) const { return findCredential(*this, dir).token; }

}  // namespace vorl::repo
