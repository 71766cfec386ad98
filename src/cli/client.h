#pragma once
// The API client of a repository-bound command, and the token look-up it shares with the
// client of a server-wide command.
#include <string>

#include "api/client.h"

namespace vorl::cli {

/// A token and where it came from.
struct FoundToken {
  std::string token;
  std::string source;          ///< "git config vorl.token" or "git credential fill (host=...)"
  std::string credentialHost;  ///< host whose stored credential supplied it; empty for vorl.token
};

/// vorl.token as seen from `dir`, else git's credential helper for `host` or the host its API
/// root redirects to; throws the look-up's error unwrapped. With --debug, writes the source
/// line (never the token).
FoundToken findToken(const std::string& dir, const std::string& host);

/// Detects the repository in the working directory, finds its token and builds the client.
api::Client newClient();

}  // namespace vorl::cli
