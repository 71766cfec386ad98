#pragma once
// How git reaches a repository address, told apart as git itself does, so that a command can
// fetch only from where it means to whatever address a server's answer names.
#include <string>
#include <string_view>
#include <vector>

namespace vorl::repo {

/// The ways git reaches a repository that matter here.
enum class GitTransport { Https, Ssh, Other };

/// A repository address as git reads it.
struct GitAddress {
  GitTransport transport = GitTransport::Other;
  std::string host;  ///< host name without user, port or brackets; empty for Other
};

/// https://HOST/..., ssh://[USER@]HOST[:PORT]/... (also git+ssh:// and ssh+git://) and the
/// short ssh form [USER@]HOST:PATH (no "/" before the ":") with their host; everything else
/// git takes (a local path, file://, http://, git://, a helper's "NAME::ADDRESS") is Other.
GitAddress classifyGitAddress(std::string_view address);

/// Throws "refusing to fetch from %q: ..." unless git would reach `address` over https, or over
/// ssh when `sshToo`, on one of `hosts` (compared ignoring letter case, ports aside).
void checkFetchAddress(const std::string& address, const std::vector<std::string>& hosts, bool sshToo);

}  // namespace vorl::repo
