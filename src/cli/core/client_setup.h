#pragma once
// The API clients of a run: the repository's (for repository-bound commands) and an
// instance's (for server-wide work), with the token look-up they share.
#include <string>

#include "api/client.h"
#include "cli/core/context.h"
#include "cli/core/instance.h"

namespace vorl::cli {

/// A token and where it came from.
struct FoundToken {
  std::string token;
  std::string source;          ///< "git config vorl.token" or "git credential fill (host=...)"
  std::string credentialHost;  ///< host whose stored credential supplied it; empty for vorl.token
};

/// `configuredToken` (vorl.token, empty when unset), else git's credential helper for `host` or
/// the host its API root redirects to; throws the look-up's error unwrapped. With --debug,
/// writes the source line (never the token).
FoundToken findToken(Context& ctx, const std::string& host, const std::string& configuredToken);

/// Detects the repository in the working directory and builds the client; a token from git's
/// credential helper may still be on its way (see api::Client::setPendingToken).
api::Client newClient(Context& ctx);

/// How an instance's client comes by its token.
struct TokenTerms {
  /// A command that sends nothing without a token ("status"): a failed look-up then reads
  /// "status needs a token for HOST: ..." instead of "getting credentials: ...".
  std::string neededBy = {};
  /// Only git's credential helper, which keeps tokens by host: vorl.token names no host, so a
  /// command that asks several instances at once must not send it to each of them.
  bool byHostOnly = false;
};

/// A client for the instance's API with the token of vorl.token or git's credential helper;
/// refuses an http instance other than this machine itself, since the token would travel in
/// clear text.
api::Client newInstanceClient(Context& ctx, const Instance& inst, const TokenTerms& terms = {});

}  // namespace vorl::cli
