/*
 * Turns what a user types or what git knows (an alias, a host, a URL, a remote) into an Instance
 * with a base URL. Aliases live in git configuration as vorl.<alias>.url: aliasURL reads one,
 * registeredInstances collects them, and storedInstance normalizes a stored text. resolveInstance
 * chooses for server-wide work, repoFlagForge for the forge in front of OWNER/NAME; both try
 * registered aliases before reading the text as an address. Nothing read from git is cached here,
 * so repeated lookups ask git again.
 */
#include "cli/core/instance.h"

#include <regex>

#include "base/error.h"
#include "base/quote.h"
#include "base/url.h"
#include "base/utf8.h"
#include "repo/config.h"
#include "repo/credential.h"
#include "repo/repo.h"

namespace vorl::cli {
namespace {

std::string unknownAlias(const std::string& alias) {
  return "unknown instance alias " + base::quote(alias) + " (see `vorl login --list`)";
}

// Swallows the failure so that completion goes on with an empty directory instead of ending in an
// error.
std::string currentDirOrEmpty() {
  try {
    return repo::workingDirectory();
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

std::string cleartextRefusal(const std::string& url) {
  return "instance " + url + " uses http; tokens are only sent over https";
}

bool tokensAllowed(const std::string& url) {
  if (url.starts_with("https://")) return true;
  if (!url.starts_with("http://")) return false;
  try {
    return base::isLoopbackHost(base::parseUrl(url).hostname());
  } catch (const std::exception&) {
    return false;
  }
}

std::string Instance::host() const {
  try {
    return base::parseUrl(url).hostname();
  } catch (const std::exception&) {
    return {};
  }
}

std::string Instance::apiURL() const { return url + "/api/v1"; }

bool validAlias(std::string_view alias) {
  static const std::regex kAliasPattern("^[A-Za-z0-9][A-Za-z0-9._-]*$");
  return std::regex_match(alias.begin(), alias.end(), kAliasPattern);
}

std::string instanceAliasRefusal(std::string_view alias) {
  const std::string quoted = base::quote(alias);
  if (!validAlias(alias)) return "invalid alias " + quoted + ": use letters, digits, '.', '_' or '-'";
  if (alias == kCommandAliasSection) {
    return "invalid alias " + quoted + ": vorl." + std::string(alias) +
           " holds command aliases; choose another name with --alias";
  }
  return {};
}

std::string normalizeInstanceURL(std::string_view text) {
  std::string raw = base::trimSpace(text);
  if (raw.find("://") == std::string::npos) raw = "https://" + raw;
  // A password may be part of it: never shown.
  const std::string prefix = "invalid instance URL " + base::quote(base::withoutUserinfo(raw)) + ": ";
  base::Url url;
  try {
    url = base::parseUrl(raw);
  } catch (const std::exception& e) {
    throw base::Error(prefix + e.what());
  }
  url.scheme = base::toLowerUnicode(url.scheme);
  if (url.scheme != "https" && url.scheme != "http") throw base::Error(prefix + "scheme must be https or http");
  if (url.hasUserinfo) throw base::Error(prefix + "want https://host[/path] without user name or password");
  // A lone "?" or "#" counts: the stored URL must read back as exactly this base address.
  if (url.host.empty() || !url.rawQuery.empty() || url.forceQuery || !url.fragment.empty() ||
      raw.find('#') != std::string::npos) {
    throw base::Error(prefix + "want https://host[/path]");
  }
  while (url.path.ends_with('/')) url.path.pop_back();
  // The escaped form no longer matches a path that lost its trailing slashes; once cleared,
  // toString has only `path` to work from.
  url.rawPath.clear();
  return url.toString();
}

std::string aliasURL(const std::string& dir, const std::string& alias) {
  // vorl.alias.url is the command alias named "url"; the empty answer makes callers treat it as
  // not registered.
  if (alias == kCommandAliasSection) return {};
  return repo::gitConfig(dir, "vorl." + alias + ".url");
}

Instance aliasInstance(const std::string& dir, const std::string& alias, const std::string& source) {
  const std::string stored = aliasURL(dir, alias);
  if (stored.empty()) throw base::Error(unknownAlias(alias));
  return storedInstance(alias, stored, source);
}

Instance storedInstance(const std::string& alias, const std::string& stored, const std::string& source) {
  try {
    return Instance{alias, normalizeInstanceURL(stored), source};
  } catch (const std::exception& e) {
    // Names the configuration key, so the user can tell which stored entry does not parse.
    throw base::wrap("git config vorl." + alias + ".url", e);
  }
}

Instance resolveInstance(const std::string& dir, const std::string& value, const repo::RepoSettings* known,
                         std::string_view ways) {
  if (!value.empty()) {
    // A host such as "a.b" also has the shape of an alias, so the registry is asked first and a
    // registered alias wins over a host.
    if (validAlias(value)) {
      if (!aliasURL(dir, value).empty()) return aliasInstance(dir, value, "--instance alias");
      // A bare word is taken for a mistyped alias: "localhost" ends here, while "localhost:3000"
      // fails validAlias and is read as a URL.
      if (value.find_first_of(".:") == std::string::npos) throw base::Error(unknownAlias(value));
    }
    return Instance{"", normalizeInstanceURL(value), "--instance URL"};
  }
  const repo::RepoSettings settings = known != nullptr ? *known : repo::readRepoSettings(dir);
  // Stays outside the try: an error from here reaches the caller, whereas a failed detect falls
  // through to vorl.default.
  const std::string remote = repo::remoteName(settings);
  try {
    const repo::Info info = repo::detect(settings, dir, remote);
    // A remote on a local path has no host to talk to.
    if (!info.Host.empty()) return Instance{"", "https://" + info.Host, "git remote " + remote};
  } catch (const std::exception&) {
    // not in a repository with a usable remote: fall through to the default
  }
  // vorl.default holds an alias, not a URL; one that is no longer registered throws the
  // unknown-alias error.
  if (const std::string def = repo::gitConfig(dir, "vorl.default"); !def.empty()) {
    return aliasInstance(dir, def, "vorl.default");
  }
  throw base::Error("no Forgejo instance: " + std::string(ways));
}

std::optional<Instance> registeredForge(const std::string& name, const std::string& dir) {
  const std::string host = base::toLowerUnicode(name);
  for (const auto& [alias, stored] : registeredInstances(dir)) {
    Instance inst;
    try {
      inst = storedInstance(alias, stored, "-R " + name);
    } catch (const std::exception&) {
      continue;  // an entry that does not parse names no forge
    }
    // The alias must match exactly, the host is compared with the lower-cased name. Of two aliases
    // for one host, the first in byte order is returned.
    if (alias == name || inst.host() == host) return inst;
  }
  return std::nullopt;
}

Instance repoFlagForge(const std::string& dir, const std::string& forge) {
  const bool url = forge.find("://") != std::string::npos;
  // A URL is reduced to its host, which is what registeredForge compares; a malformed one throws
  // before the lookup.
  const std::string host = url ? Instance{"", normalizeInstanceURL(forge), ""}.host() : forge;
  if (auto registered = registeredForge(host, dir)) return *registered;
  return Instance{"", normalizeInstanceURL(forge), "-R " + forge};
}

std::map<std::string, std::string> registeredInstances(const std::string& dir) {
  std::map<std::string, std::string> instances;
  for (const auto& [key, value] : repo::configRegexp(dir, "^vorl\\..+\\.url$")) {
    constexpr std::string_view kPrefix = "vorl.", kSuffix = ".url";
    // Keeps the unsigned subtraction below from wrapping.
    if (key.size() <= kPrefix.size() + kSuffix.size()) continue;
    // Cuts from both ends, so dots inside an alias survive: "vorl.work.url" has 13 characters, and
    // 13 - 5 - 4 leaves the 4 of "work".
    std::string alias = key.substr(kPrefix.size(), key.size() - kPrefix.size() - kSuffix.size());
    if (alias != kCommandAliasSection) instances[std::move(alias)] = value;
  }
  return instances;
}

cmd::Completion completeInstances(cmd::Command&, const std::vector<std::string>&, const std::string&) {
  cmd::Completion result{{}, cmd::DirectiveNoFileComp};
  for (const auto& [alias, url] : registeredInstances(currentDirOrEmpty())) {
    // Stored URLs are raw and may hold a password, which must not appear among the shell's
    // suggestions.
    result.candidates.push_back(alias + "\t" + base::withoutUserinfo(url));
  }
  return result;  // the map's order is byte order already
}

}  // namespace vorl::cli
