/*
 * Resolves the repository's chosen remote, parses the URL in effect for it into host and
 * repository parts, and prints the remote name with the address rebuilt from those parts. The
 * configured URL is added when it differs.
 */
#include "base/error.h"
#include "base/quote.h"
#include "base/url.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"
#include "repo/repo.h"

namespace vorl::cli {
namespace {

std::string withoutGitSuffix(std::string s) {
  if (s.ends_with(".git")) s.resize(s.size() - 4);
  return s;
}

void remoteShowRun(Context& ctx, const NoOptions&, const Args&) {
  const std::string& dir = ctx.dir();
  const repo::RepoSettings settings = repo::readRepoSettings(dir);
  const std::string remote = repo::remoteName(settings);
  // A push URL wins over the plain one, and this value also stands in when rawURL returns nothing.
  std::string configured = settings.config.get("remote." + remote + ".pushurl");
  if (configured.empty()) configured = settings.config.get("remote." + remote + ".url");
  std::string effective = repo::rawURL(settings, dir, remote);
  if (effective.empty()) effective = configured;

  repo::Info info;
  try {
    info = repo::parseRemoteURL(effective);
  } catch (const std::exception& e) {
    throw base::wrap("parsing remote URL " + base::quote(base::withoutUserinfo(effective)), e);
  }
  // Parsing can succeed and still give no host, so that case needs its own refusal.
  if (info.Host.empty()) throw base::Error(notForgeAddress(remote, effective));
  const std::string address = info.url();
  std::string line = remote + " " + address;
  if (!configured.empty() && withoutGitSuffix(configured) != withoutGitSuffix(address)) {
    line += " (git: " + base::withoutUserinfo(configured) + ")";  // a remote's address may carry a token
  }
  ctx.out() << line << "\n";
}

}  // namespace

CommandTable remoteCommands() {
  const CommandDecl<> show{.use = "remote",
                           .shortText = "Show remote information",
                           .json = JsonRule::None,
                           .scope = Scope::None,
                           .run = remoteShowRun};
  auto showChild = show;
  showChild.use = "show";
  return {command("", show), command("remote", showChild)};
}

}  // namespace vorl::cli
