#include "repo/repo.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/error.h"
#include "base/quote.h"
#include "base/url.h"
#include "base/utf8.h"
#include "repo/git.h"

namespace vorl::repo {

std::string Info::APIURL() const { return "https://" + Host + "/api/v1"; }

std::string Info::URL() const { return "https://" + Host + "/" + Owner + "/" + Name; }

std::string workingDirectory() {
  std::string buf(4096, '\0');
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) throw base::Error(std::string("getwd: ") + std::strerror(errno));
    buf.resize(buf.size() * 2);
  }
  return buf.c_str();
}

std::string CurrentBranch(const std::string& dir) { return gitOutput(dir, {"rev-parse", "--abbrev-ref", "HEAD"}); }

std::string GitConfig(const std::string& dir, const std::string& key) {
  return gitOutput(dir, {"config", "--get", key});
}

std::string detectRemote(const std::string& dir) {
  const std::string branch = CurrentBranch(dir);
  if (!branch.empty() && branch != "HEAD") {
    std::string remote = GitConfig(dir, "branch." + branch + ".remote");
    if (!remote.empty()) return remote;
  }
  std::string configured = GitConfig(dir, "vorl.remote");
  return configured.empty() ? "origin" : configured;
}

std::string RemoteName(const std::string& dir) { return detectRemote(dir); }

std::string RawURL(const std::string& dir, const std::string& remote) {
  std::string url = gitOutput(dir, {"remote", "get-url", "--push", remote});
  return url.empty() ? gitOutput(dir, {"remote", "get-url", remote}) : url;
}

Info Detect(const std::string& dir, std::string remote) {
  if (remote.empty()) remote = detectRemote(dir);
  const std::string pushURL = gitOutput(dir, {"remote", "get-url", "--push", remote});
  if (!pushURL.empty()) {
    try {
      return ParseRemoteURL(pushURL);
    } catch (const base::Error&) {
      // fall back to the fetch URL below
    }
  }
  const std::string fetchURL = gitOutput(dir, {"remote", "get-url", remote});
  if (fetchURL.empty()) throw base::Error("no URL for remote " + base::quote(remote));
  return ParseRemoteURL(fetchURL);
}

Info ParseRemoteURL(std::string_view raw) {
  const std::string s = base::trimSpace(raw);
  if (s.find("://") == std::string::npos && s.find('@') != std::string::npos) {
    // scp-like: user@host:path
    const auto at = s.find('@');
    const auto colon = s.find(':', at);
    if (colon == std::string::npos) throw base::Error("unrecognised SSH remote: " + s);
    return splitOwnerRepo(s.substr(at + 1, colon - at - 1), std::string_view(s).substr(colon + 1));
  }
  const base::Url url = base::parseUrl(s);
  return splitOwnerRepo(url.hostname(), url.path);
}

Info splitOwnerRepo(const std::string& host, std::string_view path) {
  if (path.starts_with('/')) path.remove_prefix(1);
  if (path.ends_with(".git")) path.remove_suffix(4);
  const auto slash = path.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == path.size()) {
    throw base::Error("cannot parse owner/repo from " + base::quote(path));
  }
  return Info{host, std::string(path.substr(0, slash)), std::string(path.substr(slash + 1))};
}

std::string Root(const std::string& dir) {
  const base::ProcessResult r = runGit("", {"-C", dir, "rev-parse", "--show-toplevel"});
  if (!r.ok()) throw base::wrap("not in a git working tree", r.error());
  return base::trimSpace(r.out);
}

}  // namespace vorl::repo
