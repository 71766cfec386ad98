#pragma once
// Which forge host, owner and repository the working tree belongs to, from its git remote.
#include <initializer_list>
#include <string>
#include <string_view>

#include "repo/config_snapshot.h"

namespace vorl::repo {

/// The detected repository.
struct Info {
  std::string Host;   ///< host name without user, port or brackets; empty for local paths
  std::string Owner;  ///< first path segment
  std::string Name;   ///< the rest of the path, one trailing ".git" removed

  /// "https://" + Host + "/api/v1", whatever scheme or port the remote had.
  std::string apiURL() const;
  /// The repository's web address.
  std::string url() const;
  /// The web page of the repository, or the page `segments` names below it ({"issues", "4"}:
  /// the forge sends the issue address of a pull request on to the pull request); owner, name
  /// and every segment are escaped as path segments.
  std::string pageURL(std::initializer_list<std::string_view> segments = {}) const;
  /// The API token for Host (stored credential, else the one of the host the API root
  /// redirects to); throws base::Error when there is none.
  std::string credential(const std::string& dir) const;
  /// The host the API root redirects to, or Host.
  std::string resolveRedirectHost() const;
};

/// What remote detection and the token look-up read from git: one configuration read, and the
/// branch name when the configuration lets it choose the remote.
struct RepoSettings {
  std::string branch;     ///< CurrentBranch, or empty when no branch names a remote of its own
  ConfigSnapshot config;  ///< branch remotes, vorl.remote, vorl.token, remote URLs and rewrites
};
RepoSettings readRepoSettings(const std::string& dir);

/// Coordinates of the repository in `dir` from remote `remote` (detected when empty).
Info detect(const std::string& dir, std::string remote);
Info detect(const RepoSettings& settings, const std::string& dir, const std::string& remote);
/// The remote to use: the branch's own, else `vorl.remote`, else "origin".
std::string remoteName(const RepoSettings& settings);
/// Coordinates from a remote URL (URL or scp-like address).
Info parseRemoteURL(std::string_view raw);
Info splitOwnerRepo(const std::string& host, std::string_view path);

/// Push URL of `remote` after git's URL rewriting, else its fetch URL, else empty.
std::string rawURL(const std::string& dir, const std::string& remote);
std::string rawURL(const RepoSettings& settings, const std::string& dir, const std::string& remote);
/// Absolute top-level directory of the working tree containing `dir`.
std::string topLevel(const std::string& dir);
/// Short branch name; "HEAD" when detached; empty when git fails.
std::string currentBranch(const std::string& dir);
/// One configuration value as seen from `dir`, or empty.
std::string gitConfig(const std::string& dir, const std::string& key);

/// The process's working directory; throws base::Error when it is unavailable.
std::string workingDirectory();

}  // namespace vorl::repo
