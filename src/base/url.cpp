#include "base/url.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/error.h"
#include "base/quote.h"

namespace vorl::base {
namespace {

/// Which part of a URL a byte belongs to; each part tolerates a different set of bytes unescaped.
enum class Part { Host, Path, Fragment, QueryComponent, PathSegment };

bool isAlnum(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int unhex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

bool shouldEscape(unsigned char c, Part part) {
  if (isAlnum(c)) return false;
  if (part == Part::Host) {
    // Sub-delimiters, the port colon and IPv6 brackets stay as written in a host.
    switch (c) {
      case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',':
      case ';': case '=': case ':': case '[': case ']': case '<': case '>': case '"':
        return false;
    }
  }
  switch (c) {
    case '-': case '_': case '.': case '~':
      return false;
    case '$': case '&': case '+': case ',': case '/': case ':': case ';': case '=': case '?':
    case '@':
      if (part == Part::Path) return c == '?';
      if (part == Part::Fragment) return false;
      return true;
  }
  if (part == Part::Fragment && (c == '!' || c == '(' || c == ')' || c == '*')) return false;
  return true;
}

std::string escape(std::string_view s, Part part) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (!shouldEscape(c, part)) {
      out += ch;
    } else if (c == ' ' && part == Part::QueryComponent) {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string unescape(std::string_view s, Part part) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char ch = s[i];
    if (ch == '%') {
      if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2])) {
        throw Error("invalid URL escape " + quote(s.substr(i, 3)));
      }
      // A host may percent-encode only non-ASCII bytes (and "%25" before an IPv6 zone).
      if (part == Part::Host && unhex(s[i + 1]) < 8 && s.substr(i, 3) != "%25") {
        throw Error("invalid URL escape " + quote(s.substr(i, 3)));
      }
      out += static_cast<char>(unhex(s[i + 1]) * 16 + unhex(s[i + 2]));
      i += 2;
    } else if (part == Part::Host && static_cast<unsigned char>(ch) < 0x80 &&
               shouldEscape(static_cast<unsigned char>(ch), part)) {
      throw Error("invalid character " + quote(s.substr(i, 1)) + " in host name");
    } else {
      out += ch;
    }
  }
  return out;
}

/// True for "" and for ':' followed by digits only.
bool validOptionalPort(std::string_view port) {
  if (port.empty()) return true;
  if (port[0] != ':') return false;
  return std::all_of(port.begin() + 1, port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool validUserinfo(std::string_view s) {
  static constexpr std::string_view kAllowed = "-._:~!$&'()*+,;=%@";
  return std::all_of(s.begin(), s.end(), [](char c) {
    return isAlnum(static_cast<unsigned char>(c)) || kAllowed.find(c) != std::string_view::npos;
  });
}

bool hasControlByte(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  });
}

/// Splits "scheme:rest"; the scheme is empty when `raw` does not start with one.
std::pair<std::string_view, std::string_view> splitScheme(std::string_view raw) {
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const auto c = static_cast<unsigned char>(raw[i]);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) continue;
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
      if (i == 0) return {{}, raw};
      continue;
    }
    if (c == ':') {
      if (i == 0) throw Error("missing protocol scheme");
      return {raw.substr(0, i), raw.substr(i + 1)};
    }
    return {{}, raw};
  }
  return {{}, raw};
}

std::string parseHost(std::string_view host) {
  std::size_t portStart = std::string_view::npos;
  if (!host.empty() && host[0] == '[') {
    const std::size_t close = host.rfind(']');
    if (close == std::string_view::npos) throw Error("missing ']' in host");
    portStart = close + 1;
  } else {
    portStart = host.rfind(':');
  }
  if (portStart != std::string_view::npos && !validOptionalPort(host.substr(portStart))) {
    throw Error("invalid port " + quote(host.substr(portStart)) + " after host");
  }
  return unescape(host, Part::Host);
}

void parseAuthority(std::string_view authority, Url& url) {
  const std::size_t at = authority.rfind('@');
  url.host = parseHost(at == std::string_view::npos ? authority : authority.substr(at + 1));
  if (at == std::string_view::npos) return;
  const std::string_view userinfo = authority.substr(0, at);
  if (!validUserinfo(userinfo)) throw Error("invalid userinfo");
  unescape(userinfo, Part::Fragment);  // only to reject bad escapes
  url.userinfo = userinfo;
  url.hasUserinfo = true;
}

Url parseWithoutFragment(std::string_view raw) {
  if (hasControlByte(raw)) throw Error("invalid control character in URL");
  Url url;
  auto [scheme, rest] = splitScheme(raw);
  url.scheme = scheme;

  if (!rest.empty() && rest.back() == '?' && std::count(rest.begin(), rest.end(), '?') == 1) {
    url.forceQuery = true;
    rest.remove_suffix(1);
  } else if (const std::size_t q = rest.find('?'); q != std::string_view::npos) {
    url.rawQuery = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }

  if (!rest.starts_with('/')) {
    if (!scheme.empty()) {
      url.opaque = rest;
      return url;
    }
    // "a:b/c" without a scheme would be read back as scheme "a"; refuse the ambiguity.
    if (rest.substr(0, rest.find('/')).find(':') != std::string_view::npos) {
      throw Error("first path segment in URL cannot contain colon");
    }
  }

  if ((!scheme.empty() || !rest.starts_with("///")) && rest.starts_with("//")) {
    std::string_view authority = rest.substr(2);
    rest = {};
    if (const std::size_t slash = authority.find('/'); slash != std::string_view::npos) {
      rest = authority.substr(slash);
      authority = authority.substr(0, slash);
    }
    parseAuthority(authority, url);
  } else if (!scheme.empty() && rest.starts_with('/')) {
    url.omitHost = true;
  }

  url.path = unescape(rest, Part::Path);
  if (escape(url.path, Part::Path) != rest) url.rawPath = rest;
  return url;
}

/// True when `raw` is a percent-encoded form of `path` that may be written back as it is.
bool validEncodedPath(std::string_view raw, std::string_view path) {
  static constexpr std::string_view kKept = "!$&'()*+,;=:@[]%";
  for (const char c : raw) {
    if (kKept.find(c) == std::string_view::npos && shouldEscape(static_cast<unsigned char>(c), Part::Path)) {
      return false;
    }
  }
  try {
    return unescape(raw, Part::Path) == path;
  } catch (const Error&) {
    return false;
  }
}

/// Splits "host:port" at a valid port; the port is empty when there is none.
std::pair<std::string_view, std::string_view> splitHostPort(std::string_view hostPort) {
  std::string_view host = hostPort;
  std::string_view port;
  if (const std::size_t colon = hostPort.rfind(':');
      colon != std::string_view::npos && validOptionalPort(hostPort.substr(colon))) {
    host = hostPort.substr(0, colon);
    port = hostPort.substr(colon + 1);
  }
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  return {host, port};
}

}  // namespace

std::string Url::hostname() const { return std::string(splitHostPort(host).first); }

std::string Url::port() const { return std::string(splitHostPort(host).second); }

std::string Url::toString() const {
  std::string out;
  if (!scheme.empty()) out += scheme + ":";
  if (!opaque.empty()) {
    out += opaque;
  } else {
    if ((!scheme.empty() || !host.empty() || hasUserinfo) &&
        !(omitHost && host.empty() && !hasUserinfo)) {
      if (!host.empty() || !path.empty() || hasUserinfo) out += "//";
      if (hasUserinfo) out += userinfo + "@";
      out += escape(host, Part::Host);
    }
    const std::string escapedPath =
        !rawPath.empty() && validEncodedPath(rawPath, path) ? rawPath : escape(path, Part::Path);
    if (!escapedPath.empty() && escapedPath[0] != '/' && !host.empty()) out += '/';
    // A relative path whose first segment has a colon would read back as a scheme.
    if (out.empty() &&
        escapedPath.substr(0, escapedPath.find('/')).find(':') != std::string::npos) {
      out += "./";
    }
    out += escapedPath;
  }
  if (forceQuery || !rawQuery.empty()) out += "?" + rawQuery;
  if (!fragment.empty()) out += "#" + escape(fragment, Part::Fragment);
  return out;
}

Url parseUrl(std::string_view raw) {
  try {
    const std::size_t hash = raw.find('#');
    Url url = parseWithoutFragment(raw.substr(0, hash));
    if (hash != std::string_view::npos) url.fragment = unescape(raw.substr(hash + 1), Part::Fragment);
    return url;
  } catch (const Error& e) {
    throw wrap("parse " + quote(withoutUserinfo(raw)), e);
  }
}

std::string withoutUserinfo(std::string_view raw) {
  const std::size_t schemeEnd = raw.find("://");
  if (schemeEnd == std::string_view::npos) return std::string(raw);
  const std::size_t start = schemeEnd + 3;
  const std::string_view authority = raw.substr(start, raw.find_first_of("/?#", start) - start);
  const std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(raw);
  // The login name of an SSH address is no secret (SSH takes no password there); over http a
  // user name alone may well be a token.
  std::string scheme(raw.substr(0, schemeEnd));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool ssh = scheme == "ssh" || scheme == "git+ssh" || scheme == "ssh+git";
  if (ssh && authority.substr(0, at).find(':') == std::string_view::npos) return std::string(raw);
  return std::string(raw.substr(0, start)) + std::string(raw.substr(start + at + 1));
}

std::string encodeQuery(const std::map<std::string, std::string>& query) {
  std::string out;
  for (const auto& [key, value] : query) {
    if (!out.empty()) out += '&';
    out += queryEscape(key) + "=" + queryEscape(value);
  }
  return out;
}

std::string queryEscape(std::string_view s) { return escape(s, Part::QueryComponent); }

std::string pathEscape(std::string_view s) { return escape(s, Part::PathSegment); }

std::string appendPathSegments(std::string base, std::initializer_list<std::string_view> segments) {
  for (const std::string_view segment : segments) base += "/" + pathEscape(segment);
  return base;
}

bool isLoopbackHost(std::string_view hostname) {
  std::string host(hostname);
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
  if (host == "localhost") return true;
  unsigned char address[16];
  if (::inet_pton(AF_INET, host.c_str(), address) == 1) return address[0] == 127;
  if (::inet_pton(AF_INET6, host.c_str(), address) == 1) return std::memcmp(address, &in6addr_loopback, 16) == 0;
  return false;
}

}  // namespace vorl::base
