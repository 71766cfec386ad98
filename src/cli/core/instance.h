#pragma once
// The registry of forge instances in the global git configuration and the choice of an
// instance for server-wide work.
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/command.h"

namespace vorl::repo {
struct RepoSettings;
}

namespace vorl::cli {

/// The forge instance chosen for a server-wide operation.
struct Instance {
  std::string alias;   ///< registered alias; empty when given as a URL or taken from the repository
  std::string url;     ///< normalised base URL without a trailing "/"
  std::string source;  ///< where the choice came from; shown only in debug output

  /// Host name of url without port or IPv6 brackets; empty when url does not parse.
  std::string host() const;
  /// url + "/api/v1".
  std::string apiURL() const;
  bool operator==(const Instance&) const = default;
};

/// Whether `alias` is a letter or digit followed by letters, digits, '.', '_' or '-'.
bool validAlias(std::string_view alias);

/// The subsection of vorl.* that holds command aliases (vorl.alias.NAME): never an instance,
/// or `vorl alias set url ...` would register one.
inline constexpr std::string_view kCommandAliasSection = "alias";
/// The refusal of `alias` as an instance's name, or empty when it may be one.
std::string instanceAliasRefusal(std::string_view alias);

/// An http(s) base URL in canonical form: scheme lower-cased ("https://" added when there is
/// none), no user information, query, fragment or trailing "/", path re-escaped.
std::string normalizeInstanceURL(std::string_view text);

/// The stored URL of `alias` as seen from `dir`, or empty when it is not registered.
std::string aliasURL(const std::string& dir, const std::string& alias);
/// The registered instance `alias`, marked as chosen by `source`.
Instance aliasInstance(const std::string& dir, const std::string& alias, const std::string& source);
/// The instance `alias` registered with the URL `stored` (as git configuration holds it).
Instance storedInstance(const std::string& alias, const std::string& stored, const std::string& source);
/// The instance named by `value` (alias, host or URL); when empty, the repository's host, then
/// vorl.default. `settings`: the configuration git reports in `dir`, when already read. Without
/// any, the error names `ways` to choose one.
Instance resolveInstance(const std::string& dir, const std::string& value,
                         const repo::RepoSettings* settings = nullptr,
                         std::string_view ways = "pass --instance, run inside a repository, or register a default with "
                                                 "`vorl login <url>`");
/// The registered instance whose alias or host is `name`, as seen from `dir` (empty: ours).
std::optional<Instance> registeredForge(const std::string& name, const std::string& dir = "");
/// The forge that -R names in front of OWNER/NAME: a registered instance (by alias or host, its
/// alias set), else the host or URL as given (no alias).
Instance repoFlagForge(const std::string& dir, const std::string& forge);
/// "instance <url> uses http; tokens are only sent over https".
std::string cleartextRefusal(const std::string& url);
/// Whether a token may be sent to the instance at `url`: https, or plain http to this machine
/// itself (a local test server), where no one can listen on the wire.
bool tokensAllowed(const std::string& url);

/// Registered aliases and their URLs exactly as stored.
std::map<std::string, std::string> registeredInstances(const std::string& dir);
/// "alias<TAB>url" for every registered instance, in byte order, without file completion.
cmd::Completion completeInstances(cmd::Command& c, const std::vector<std::string>& args,
                                  const std::string& toComplete);

}  // namespace vorl::cli
