#include "repo/remote_address.h"

#include <algorithm>

#include "base/error.h"
#include "base/quote.h"
#include "base/url.h"
#include "base/utf8.h"

namespace vorl::repo {
namespace {

/// The host name of a URL with an authority, or empty when it does not parse.
std::string hostOf(std::string_view url) {
  try {
    return base::parseUrl(url).hostname();
  } catch (const base::Error&) {
    return {};
  }
}

}  // namespace

GitAddress classifyGitAddress(std::string_view address) {
  // git's own order: a helper's "NAME::", then "SCHEME://", then the short ssh form when a ":"
  // comes before any "/"; the rest is a local path. Schemes are matched as git matches them,
  // in lower case.
  const auto colon = address.find(':');
  if (colon == std::string_view::npos || address.substr(colon).starts_with("::")) return {};
  if (address.substr(colon).starts_with("://")) {
    const std::string_view scheme = address.substr(0, colon);
    GitTransport transport = GitTransport::Other;
    if (scheme == "https") transport = GitTransport::Https;
    if (scheme == "ssh" || scheme == "git+ssh" || scheme == "ssh+git") transport = GitTransport::Ssh;
    std::string host = transport == GitTransport::Other ? std::string() : hostOf(address);
    if (host.empty()) return {};
    return {transport, std::move(host)};
  }
  const std::string_view prefix = address.substr(0, colon);
  if (prefix.find('/') != std::string_view::npos) return {};  // a path with a ":" further on
  const auto at = prefix.rfind('@');
  const std::string_view host = at == std::string_view::npos ? prefix : prefix.substr(at + 1);
  // Bracketed hosts (IPv6, "[host:port]") and option-like hosts are refused rather than read.
  if (host.empty() || host.starts_with('-') || host.find_first_of("[]") != std::string_view::npos) return {};
  return {GitTransport::Ssh, std::string(host)};
}

void checkFetchAddress(const std::string& address, const std::vector<std::string>& hosts, bool sshToo) {
  const GitAddress found = classifyGitAddress(address);
  const bool allowedWay = found.transport == GitTransport::Https || (sshToo && found.transport == GitTransport::Ssh);
  const bool allowedHost = std::any_of(hosts.begin(), hosts.end(), [&](const std::string& host) {
    return !host.empty() && base::equalFoldAscii(host, found.host);
  });
  if (allowedWay && allowedHost) return;
  std::vector<std::string> named;
  for (const std::string& host : hosts) {
    const bool seen = std::any_of(named.begin(), named.end(),
                                  [&](const std::string& n) { return base::equalFoldAscii(n, host); });
    if (!host.empty() && !seen) named.push_back(host);
  }
  std::string where;
  for (const std::string& host : named) where += (where.empty() ? "" : " or ") + host;
  throw base::Error("refusing to fetch from " + base::quote(address) + ": only " +
                    (sshToo ? "https or ssh" : "https") + " addresses on " + where + " are fetched from");
}

}  // namespace vorl::repo
