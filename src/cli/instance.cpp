/*
 * Registers Forgejo instances in the git config, finds the one a command should talk to, and opens
 * API clients for it. An alias is stored as vorl.<alias>.url and the default alias as
 * vorl.default. resolveInstance tries the given value, then the repository's remote, then the
 * default; newInstanceClient adds the token for the result. Login checks the URL, the alias, the
 * server and any token before it writes the config, so a login that fails a check registers
 * nothing. Typed and stored addresses pass through normalizeInstanceURL, whose form the scheme
 * test and the API path rely on.
 */
#include "cli/instance.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <regex>

#include "base/error.h"
#include "base/quote.h"
#include "base/tabwriter.h"
#include "base/url.h"
#include "base/utf8.h"
#include "cli/client.h"
#include "cli/output.h"
#include "cli/root.h"
#include "cli/state.h"
#include "repo/config.h"
#include "repo/credential.h"
#include "repo/repo.h"

namespace vorl::cli {
namespace {

/// Token input beyond this is not read.
constexpr std::size_t kMaxTokenBytes = 65536;

std::string unknownAlias(const std::string& alias) {
  return "unknown instance alias " + base::quote(alias) + " (see `vorl login --list`)";
}

// The comparison is case-sensitive and relies on normalizeInstanceURL having lowered the scheme.
bool usesHTTPS(const std::string& url) { return url.starts_with("https://"); }

/// Tokens never travel in clear text, the same rule the request core keeps for redirects.
std::string cleartextRefusal(const std::string& url) {
  return "instance " + url + " uses http; tokens are only sent over https";
}

// Lets completion go on with an empty directory name where an exception would end it.
std::string currentDirOrEmpty() {
  try {
    return repo::workingDirectory();
  } catch (const std::exception&) {
    return {};
  }
}

std::string readToken(std::istream& in) {
  std::string buf(kMaxTokenBytes, '\0');
  // Cleared so that an error code left by an earlier call is not reported as the cause of this
  // one.
  errno = 0;
  // Input shorter than the buffer sets failbit along with eofbit. That is the normal case, so the
  // check below looks at badbit and the stdio flag instead.
  in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
  // std::cin reads through stdio, which keeps a failed read(2) apart from the end of input.
  if (in.bad() || (&in == &std::cin && std::ferror(stdin))) {
    throw base::Error(std::string("reading token: ") + (errno != 0 ? std::strerror(errno) : "read failed"));
  }
  // Cuts the buffer to the bytes really read; the rest is zero bytes that would otherwise end up
  // in the token.
  buf.resize(static_cast<std::size_t>(in.gcount()));
  return buf;
}

}  // namespace

std::string Instance::host() const {
  // A URL that does not parse gives an empty host rather than an error.
  try {
    return base::parseUrl(url).hostname();
  } catch (const std::exception&) {
    return {};
  }
}

std::string Instance::apiURL() const { return url + "/api/v1"; }

bool validAlias(std::string_view alias) {
  // Dots are allowed, so a host name can serve as an alias. A colon is not, so text with a scheme
  // or port is not taken for one. The pattern is compiled once, on first use.
  static const std::regex kAliasPattern("^[A-Za-z0-9][A-Za-z0-9._-]*$");
  return std::regex_match(alias.begin(), alias.end(), kAliasPattern);
}

std::string normalizeInstanceURL(std::string_view text) {
  std::string raw = base::trimSpace(text);
  if (raw.find("://") == std::string::npos) raw = "https://" + raw;
  const std::string prefix = "invalid instance URL " + base::quote(raw) + ": ";
  base::Url url;
  try {
    url = base::parseUrl(raw);
  } catch (const std::exception& e) {
    throw base::Error(prefix + e.what());
  }
  url.scheme = base::toLowerUnicode(url.scheme);
  if (url.scheme != "https" && url.scheme != "http") throw base::Error(prefix + "scheme must be https or http");
  // A lone "?" or "#" counts: the stored URL must read back as exactly this base address.
  if (url.host.empty() || url.hasUserinfo || !url.rawQuery.empty() || url.forceQuery || !url.fragment.empty() ||
      raw.find('#') != std::string::npos) {
    throw base::Error(prefix + "want https://host[/path]");
  }
  while (url.path.ends_with('/')) url.path.pop_back();
  // Cleared so that the address is written from the trimmed path and not from an earlier spelling
  // of it.
  url.rawPath.clear();
  return url.toString();
}

std::string aliasURL(const std::string& dir, const std::string& alias) {
  return repo::GitConfig(dir, "vorl." + alias + ".url");
}

Instance aliasInstance(const std::string& dir, const std::string& alias, const std::string& source) {
  const std::string stored = aliasURL(dir, alias);
  if (stored.empty()) throw base::Error(unknownAlias(alias));
  try {
    // Normalized again on reading, since the config value can be edited by hand; the error then
    // names the key to correct.
    return Instance{alias, normalizeInstanceURL(stored), source};
  } catch (const std::exception& e) {
    throw base::wrap("git config vorl." + alias + ".url", e);
  }
}

Instance resolveInstance(const std::string& dir, const std::string& value) {
  if (!value.empty()) {
    // A registered alias wins over a host of the same name. An unregistered "work" has neither dot
    // nor colon and is reported as an unknown alias, while "forge.example.org" goes on as a URL.
    // "localhost:3000" is no valid alias and goes straight there.
    if (validAlias(value)) {
      if (!aliasURL(dir, value).empty()) return aliasInstance(dir, value, "--instance alias");
      if (value.find_first_of(".:") == std::string::npos) throw base::Error(unknownAlias(value));
    }
    return Instance{"", normalizeInstanceURL(value), "--instance URL"};
  }
  const std::string remote = repo::RemoteName(dir);
  try {
    const repo::Info info = repo::Detect(dir, remote);
    // A remote on a local path has no host to talk to.
    if (!info.Host.empty()) return Instance{"", "https://" + info.Host, "git remote " + remote};
  } catch (const std::exception&) {
    // not in a repository with a usable remote: fall through to the default
  }
  if (const std::string def = repo::GitConfig(dir, "vorl.default"); !def.empty()) {
    return aliasInstance(dir, def, "vorl.default");
  }
  throw base::Error(
      "no Forgejo instance: pass --instance, run inside a repository, or register a default with `vorl login <url>`");
}

api::Client newInstanceClient(const std::string& dir, const Instance& inst) {
  // Checked before findToken, so no credential is looked up for an http instance.
  if (!usesHTTPS(inst.url)) throw base::Error(cleartextRefusal(inst.url));
  const bool debug = debugEnabled();
  if (debug) std::cerr << "debug: instance " << inst.url << " (" << inst.source << ")\n";
  FoundToken found;
  try {
    found = findToken(dir, inst.host());
  } catch (const std::exception& e) {
    throw base::Error("getting credentials: " + std::string(e.what()) +
                      "; store a token with `vorl login --with-token " + inst.url + " < token-file`");
  }
  api::Client client = api::New(inst.apiURL(), found.token, "", "");
  client.Debug = debug;
  client.CredentialHost = found.credentialHost;
  return client;
}

std::map<std::string, std::string> registeredInstances(const std::string& dir) {
  std::map<std::string, std::string> instances;
  for (const auto& [key, value] : repo::ConfigRegexp(dir, "^vorl\\..+\\.url$")) {
    constexpr std::string_view kPrefix = "vorl.", kSuffix = ".url";
    // Leaves at least one character for the alias; a shorter key would make the unsigned length
    // below wrap around. From "vorl.work.url", 13 characters, the 4 after the prefix are taken:
    // "work". When a key comes up more than once, the later value replaces the earlier.
    if (key.size() <= kPrefix.size() + kSuffix.size()) continue;
    instances[key.substr(kPrefix.size(), key.size() - kPrefix.size() - kSuffix.size())] = value;
  }
  return instances;
}

cmd::Completion completeInstances(cmd::Command&, const std::vector<std::string>&, const std::string&) {
  cmd::Completion result{{}, cmd::DirectiveNoFileComp};
  for (const auto& [alias, url] : registeredInstances(currentDirOrEmpty())) {
    result.candidates.push_back(alias + "\t" + url);
  }
  return result;  // the map's order is byte order already
}

// An empty result means the token was not refused but the user name is unknown; a rejected token
// throws. loginRun depends on this difference.
std::string tokenUser(api::Client& client) {
  const api::HttpResponse response = client.Do("GET", "user");
  switch (response.status) {
    case 200:
      try {
        return api::decodeJSON<api::User>(api::readBody(response)).Login;
      } catch (const std::exception& e) {
        throw base::wrap("decoding user", e);
      }
    case 401:
      throw base::Error("token rejected by the server (401 Unauthorized)");
    case 403:
      return {};  // a valid token without the read:user scope
    default:
      // Called for its check of the response, as its result is dropped. If it returns, the user
      // name counts as unknown.
      api::RawResult(response);
      return {};
  }
}

void listInstances(std::ostream& out, std::ostream& err, const std::string& dir) {
  const auto instances = registeredInstances(dir);
  if (instances.empty()) {
    err << "No instances registered (see vorl login).\n";
    return;
  }
  const std::string def = repo::GitConfig(dir, "vorl.default");
  base::TabWriter tw(out);
  for (const auto& [alias, url] : instances) {
    tw.write(alias + "\t" + url + "\t" + (alias == def ? "(default)" : "") + "\n");
  }
  tw.flush();
}

void addLoginFlags(cmd::Command& c) {
  auto& f = c.flags();
  f.stringFlag("alias", 0, "", "name for the instance (default: the host name)");
  f.boolFlag("default", 0, false, "make this the default instance (vorl.default)");
  f.boolFlag("with-token", 0, false, "read an API token from stdin and store it via git credential approve");
  f.boolFlag("list", 0, false, "list registered instances");
}

void loginRun(cmd::Command& c, const std::vector<std::string>& args) {
  const std::string dir = repo::workingDirectory();
  if (c.getBool("list")) {
    if (!args.empty()) throw base::Error("--list takes no URL");
    listInstances(c.out(), c.err(), dir);
    return;
  }
  if (args.empty()) throw base::Error("missing instance URL (e.g. vorl login https://forge.example.org)");
  const Instance inst{"", normalizeInstanceURL(args[0]), ""};
  const std::string host = inst.host();
  std::string alias = c.getString("alias");
  // The host name serves as the alias but must pass the same check. An IPv6 address fails it
  // because of its colons and needs --alias.
  if (alias.empty()) alias = host;
  if (!validAlias(alias)) {
    throw base::Error("invalid alias " + base::quote(alias) + ": use letters, digits, '.', '_' or '-'");
  }

  const bool withToken = c.getBool("with-token");
  const bool https = usesHTTPS(inst.url);
  std::string token;
  if (withToken) {
    // Refused before standard input is read, so the token is not even taken in for an http
    // address.
    if (!https) throw base::Error("--with-token: " + cleartextRefusal(inst.url));
    // The terminal test applies only when the command reads std::cin itself; another input stream
    // is read as it is.
    if (&c.in() == &std::cin && isTerminal()) {
      throw base::Error(
          "--with-token reads the token from stdin; pipe it in, e.g. vorl login --with-token URL < token-file");
    }
    // Trimmed because a token file often ends in a newline; input of nothing but white space
    // counts as empty.
    token = base::trimSpace(readToken(c.in()));
    if (token.empty()) throw base::Error("--with-token: stdin is empty");
  }

  const bool debug = debugEnabled();
  // The version request goes out without a token. The token is set only once the server has
  // answered it.
  api::Client client = api::New(inst.apiURL(), "", "", "");
  client.Debug = debug;
  api::ServerVersion version;
  try {
    version = api::Result<api::ServerVersion>(client.Do("GET", "version"));
  } catch (const std::exception& e) {
    throw base::wrap(inst.url + " does not answer like a Forgejo instance", e);
  }

  if (!withToken && https) {
    try {
      const repo::FoundCredential found = repo::findCredential(repo::Info{host, "", ""}, dir);
      token = found.token;
      client.CredentialHost = found.host;
    } catch (const std::exception&) {
      // no stored credential: the instance is registered all the same
    }
  }

  std::string status;
  if (!token.empty()) {
    client.Token = token;
    // Throws for a rejected token, so such a token is not handed to the credential helper and the
    // instance is not registered.
    const std::string login = tokenUser(client);
    status = login.empty() ? "token accepted (it lacks the read:user scope, so the user name is unknown)"
                           : "authenticated as " + login;
    if (withToken) {
      // Only a token read from standard input is stored; one that was looked up is there already.
      // When the login is unknown, "vorl" fills in as the user name.
      repo::StoreCredential(dir, host, login.empty() ? "vorl" : login, token);
      status += "; token handed to git credential approve";
    }
  } else if (!https) {
    status = cleartextRefusal(inst.url) + ", so none was looked up; --global needs an https instance";
  } else {
    status = "no credentials for " + host + " found via git credential fill; --global needs a token: " +
             "vorl login --with-token " + inst.url + " < token-file";
  }

  // Written before the default, so that vorl.default does not name an alias without a URL.
  // Registering an existing alias again replaces its URL.
  repo::SetGlobalConfig("vorl." + alias + ".url", inst.url);
  const bool becomesDefault = c.getBool("default") || repo::GlobalConfig("vorl.default").empty();
  if (becomesDefault) repo::SetGlobalConfig("vorl.default", alias);

  auto& out = c.out();
  out << "instance " << alias << ": " << inst.url << " (version " << version.Version << ")\n" << status << "\n";
  if (becomesDefault) out << "default instance: " << alias << "\n";
}

void logoutRun(cmd::Command& c, const std::vector<std::string>& args) {
  // Safe to index because addInstanceCommands demands exactly one argument.
  const std::string& alias = args[0];
  if (repo::GlobalConfig("vorl." + alias + ".url").empty()) {
    throw base::Error("no instance " + base::quote(alias) + " in the global git config (see `vorl login --list`)");
  }
  repo::RemoveGlobalSection("vorl." + alias);
  // A default naming the removed alias would make resolveInstance fail with an unknown alias; a
  // default naming another alias stays.
  if (repo::GlobalConfig("vorl.default") == alias) repo::UnsetGlobalConfig("vorl.default");
  c.out() << "removed instance " << alias << "; stored credentials were not touched (see git-credential(1))\n";
}

void addInstanceCommands(cmd::Command& root) {
  auto& login = root.addCommand(
      std::make_unique<cmd::Command>("login <url>", "Register a Forgejo instance for --global listings"));
  login.longText =
      "Register a Forgejo instance under an alias in the global git config\n"
      "(vorl.<alias>.url) and check that it is reachable. The first registered\n"
      "instance becomes the default (vorl.default).\n"
      "\n"
      "Tokens are never written to the git config. vorl looks them up with\n"
      "git credential fill; --with-token reads one from stdin, verifies it and\n"
      "hands it to your git credential helper.";
  login.args = cmd::Args::atMost(1);
  login.run = loginRun;
  addLoginFlags(login);

  auto& logout = root.addCommand(std::make_unique<cmd::Command>("logout <alias>", "Unregister a Forgejo instance"));
  logout.args = cmd::Args::exactly(1);
  logout.run = logoutRun;
  logout.validArgsFunction = [](cmd::Command& c, const std::vector<std::string>& args, const std::string& word) {
    // The command takes a single alias, so nothing is offered after the first.
    if (!args.empty()) return cmd::Completion{{}, cmd::DirectiveNoFileComp};
    return completeInstances(c, args, word);
  };
}

}  // namespace vorl::cli
