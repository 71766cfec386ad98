#pragma once
// URL parsing for remote and instance addresses, and form-style query encoding.
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

namespace vorl::base {

/// A parsed URL: scheme:[//[userinfo@]host]path[?query][#fragment], or scheme:opaque.
struct Url {
  std::string scheme;        ///< as written; compare ignoring letter case
  std::string opaque;        ///< what follows "scheme:" when it does not start with '/'
  std::string userinfo;      ///< as written, everything before the authority's last '@'
  bool hasUserinfo = false;  ///< an '@' was present, even with empty user-info
  std::string host;          ///< with ":port" and IPv6 brackets
  std::string path;          ///< percent-decoded
  std::string rawPath;       ///< the path as written, kept only when it differs from escaping `path`
  bool omitHost = false;     ///< "scheme:/path": a rooted path without "//"
  bool forceQuery = false;   ///< a lone '?' with no query after it
  std::string rawQuery;      ///< after '?', not decoded
  std::string fragment;      ///< after '#', percent-decoded

  /// The host without port and without IPv6 brackets.
  std::string hostname() const;
  /// The port digits after the host, or "" when there is none.
  std::string port() const;
  /// The URL written back, with unsafe bytes of the path, host and fragment percent-encoded.
  std::string toString() const;
};

/// Parses `raw`; throws Error `parse "<raw>": <reason>`.
Url parseUrl(std::string_view raw);

/// `raw` without the user information of its authority ("https://bob:TOKEN@lab.test/x" gives
/// "https://lab.test/x"), found as the parser finds it, whether or not the rest parses: the
/// form in which an address is shown, since a password may be part of it. An SSH address keeps
/// a login name without a password ("ssh://git@host/x").
std::string withoutUserinfo(std::string_view raw);

/// Whether `hostname` (no port, no brackets) names this machine itself: "localhost" in any
/// letter case, an IPv4 address in 127.0.0.0/8 or the IPv6 address ::1. Traffic to it never
/// leaves the machine.
bool isLoopbackHost(std::string_view hostname);

/// "k1=v1&k2=v2" with keys in byte order and keys and values escaped by queryEscape.
std::string encodeQuery(const std::map<std::string, std::string>& query);

/// Letters, digits and -_.~ kept, space as "+", every other byte as %XX (upper-case hex).
std::string queryEscape(std::string_view s);

/// As queryEscape, but space as "%20"; "/" is escaped too, so the result is one path segment.
std::string pathEscape(std::string_view s);

/// `base` followed by "/" and each of `segments`, every one escaped as a path segment: the one
/// way a web page address below a site or repository is made.
std::string appendPathSegments(std::string base, std::initializer_list<std::string_view> segments);

}  // namespace vorl::base
