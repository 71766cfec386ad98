#pragma once
// A remote's URLs as git's `remote get-url` prints them, computed from configuration already
// read: remote.<name>.url and .pushurl, rewritten by url.<base>.insteadOf and .pushInsteadOf.
#include <optional>
#include <string>

#include "repo/config_snapshot.h"

namespace vorl::repo {

/// The keys `remoteURLs` needs, as patterns for `anyKeyPattern`.
extern const char* const kRemoteURLKeys[];
extern const std::size_t kRemoteURLKeyCount;

struct RemoteURLs {
  std::string push;   ///< `git remote get-url --push`
  std::string fetch;  ///< `git remote get-url`
};

/// The URLs of `remote` from `config`; none when the configuration read cannot tell them as git
/// would (no URL configured for the remote, which may be unknown or defined elsewhere, or an empty value, whose meaning differs between
/// git versions): git itself is asked then.
std::optional<RemoteURLs> remoteURLs(const ConfigSnapshot& config, const std::string& remote);

}  // namespace vorl::repo
