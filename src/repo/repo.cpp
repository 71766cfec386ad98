/*
 * Works out which forge host, owner and name a working tree belongs to from its git configuration
 * and a remote's URL. readRepoSettings takes one configuration snapshot, remoteName picks a remote
 * from it, urlsOf finds that remote's addresses, and parseRemoteURL splits one of them into an
 * Info. The overloads taking RepoSettings work on a snapshot already read, so a caller with
 * several questions about one directory can read the settings once and pass them along.
 */
#include "repo/repo.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/error.h"
#include "base/quote.h"
#include "base/url.h"
#include "base/utf8.h"
#include "repo/git.h"
#include "repo/url_rewrite.h"

namespace vorl::repo {

std::string Info::apiURL() const { return "https://" + Host + "/api/v1"; }

std::string Info::url() const { return "https://" + Host + "/" + Owner + "/" + Name; }

std::string Info::pageURL(std::initializer_list<std::string_view> segments) const {
  return base::appendPathSegments(base::appendPathSegments("https://" + Host, {Owner, Name}), segments);
}

std::string workingDirectory() {
  std::string buf(4096, '\0');
  // ERANGE means the path did not fit, so the buffer doubles (4096, then 8192 bytes) and the call
  // is repeated; another error ends the loop with an exception.
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) throw base::Error(std::string("getwd: ") + std::strerror(errno));
    buf.resize(buf.size() * 2);
  }
  // Going through c_str() stops at the terminating NUL; returning `buf` itself would keep the
  // unused rest of the buffer in the string.
  return buf.c_str();
}

std::string currentBranch(const std::string& dir) { return gitOutput(dir, {"rev-parse", "--abbrev-ref", "HEAD"}); }

std::string gitConfig(const std::string& dir, const std::string& key) {
  return gitOutput(dir, {"config", "--get", key});
}

namespace {

// The remote of a branch that names none, or of a detached HEAD.
std::string fallbackRemote(const ConfigSnapshot& config) {
  std::string configured = config.get("vorl.remote");
  return configured.empty() ? "origin" : configured;
}

// Whether the branch checked out can change the remote: some branch names one of its own other
// than the fallback. Usually none does (a clone's branches track origin), and git need not be
// asked which branch is checked out.
bool branchMayChooseRemote(const ConfigSnapshot& config) {
  const std::string fallback = fallbackRemote(config);
  for (const auto& [key, value] : config.entries()) {
    if (!key.starts_with("branch.") || !key.ends_with(".remote")) continue;
    // Asks get() rather than using the loop's `value`, because a key may occur twice and only its
    // last value counts. With fallback "origin", an entry branch.dev.remote=fork gives true, even
    // if "dev" is not the branch checked out.
    if (const std::string chosen = config.get(key); !chosen.empty() && chosen != fallback) return true;
  }
  return false;
}

}  // namespace

RepoSettings readRepoSettings(const std::string& dir) {
  std::vector<std::string> keys = {R"(branch\..*\.remote)", R"(vorl\.(remote|token))"};
  // The URL and rewrite keys join the same read so that remoteURLs can answer from this snapshot
  // without another git run.
  keys.insert(keys.end(), kRemoteURLKeys, kRemoteURLKeys + kRemoteURLKeyCount);
  ConfigSnapshot config = ConfigSnapshot::read(dir, anyKeyPattern(keys));
  // An empty branch makes remoteName use the fallback, which is the right answer here because no
  // branch names a different remote. This has to come before `config` is moved from below.
  std::string branch = branchMayChooseRemote(config) ? currentBranch(dir) : std::string();
  return RepoSettings{std::move(branch), std::move(config)};
}

std::string remoteName(const RepoSettings& settings) {
  if (!settings.branch.empty() && settings.branch != "HEAD") {
    // For branch "dev" this looks up "branch.dev.remote"; when it is unset or empty, the fallback
    // applies.
    std::string remote = settings.config.get("branch." + settings.branch + ".remote");
    if (!remote.empty()) return remote;
  }
  return fallbackRemote(settings.config);
}

namespace {

// The push and fetch URLs of `remote`: from the configuration read when it tells them, else
// from git itself.
RemoteURLs urlsOf(const RepoSettings& settings, const std::string& dir, const std::string& remote) {
  if (auto urls = remoteURLs(settings.config, remote)) return *urls;
  // The name becomes a git argument from here on, so one starting with "-" throws before git is
  // started.
  notOption(remote, "remote");
  // A git run that fails leaves its URL empty, and the callers treat empty as not available.
  return RemoteURLs{gitOutput(dir, {"remote", "get-url", "--push", "--", remote}),
                    gitOutput(dir, {"remote", "get-url", "--", remote})};
}

}  // namespace

std::string rawURL(const RepoSettings& settings, const std::string& dir, const std::string& remote) {
  const RemoteURLs urls = urlsOf(settings, dir, remote);
  return urls.push.empty() ? urls.fetch : urls.push;
}

std::string rawURL(const std::string& dir, const std::string& remote) {
  return rawURL(readRepoSettings(dir), dir, remote);
}

Info detect(const RepoSettings& settings, const std::string& dir, const std::string& remote) {
  const RemoteURLs urls = urlsOf(settings, dir, remote);
  // A push URL that does not parse is not fatal, since the fetch URL may still name the
  // repository. An error from parsing the fetch URL does reach the caller.
  if (!urls.push.empty()) {
    try {
      return parseRemoteURL(urls.push);
    } catch (const base::Error&) {
      // fall back to the fetch URL below
    }
  }
  if (urls.fetch.empty()) throw base::Error("no URL for remote " + base::quote(remote));
  return parseRemoteURL(urls.fetch);
}

Info detect(const std::string& dir, std::string remote) {
  const RepoSettings settings = readRepoSettings(dir);
  // A remote given by the caller is used as it is; the branch and vorl.remote matter only when
  // none was named.
  if (remote.empty()) remote = remoteName(settings);
  return detect(settings, dir, remote);
}

Info parseRemoteURL(std::string_view raw) {
  const std::string s = base::trimSpace(raw);
  if (s.find("://") == std::string::npos && s.find('@') != std::string::npos) {
    // scp-like: user@host:path
    const auto at = s.find('@');
    const auto colon = s.find(':', at);
    if (colon == std::string::npos) throw base::Error("unrecognised SSH remote: " + s);
    // "git@host:team/app.git" gives host "host" and path "team/app.git", which splitOwnerRepo
    // turns into owner "team" and name "app".
    return splitOwnerRepo(s.substr(at + 1, colon - at - 1), std::string_view(s).substr(colon + 1));
  }
  const base::Url url = base::parseUrl(s);
  return splitOwnerRepo(url.hostname(), url.path);
}

Info splitOwnerRepo(const std::string& host, std::string_view path) {
  if (path.starts_with('/')) path.remove_prefix(1);
  if (path.ends_with(".git")) path.remove_suffix(4);
  const auto slash = path.find('/');
  // Owner and name must both be non-empty. The suffix is already gone at this point, so
  // "team/.git" has become "team/" and is refused. Only the first slash splits:
  // "/team/sub/app.git" gives owner "team" and name "sub/app".
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == path.size()) {
    throw base::Error("cannot parse owner/repo from " + base::quote(path));
  }
  return Info{host, std::string(path.substr(0, slash)), std::string(path.substr(slash + 1))};
}

std::string topLevel(const std::string& dir) {
  // Uses runGit rather than gitOutput so that a failure throws with its cause instead of passing
  // for an empty path.
  const base::ProcessResult r = runGit("", {"-C", dir, "rev-parse", "--show-toplevel"});
  if (!r.ok()) throw base::wrap("not in a git working tree", r.error());
  return base::trimSpace(r.out);
}

}  // namespace vorl::repo
