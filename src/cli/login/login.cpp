/*
 * Registers and removes Forgejo instances in the global git config and checks their tokens. Login
 * works in a fixed order: validate the URL and alias, obtain a token from stdin if asked, probe
 * the server, look up a stored credential otherwise, verify the token, and only then write the
 * configuration. A failure in a required step throws, so an instance that does not answer or
 * rejects the token is not registered. Tokens go to git's credential helper and not to the config,
 * which holds just the alias, the URL and the default.
 */
#include "cli/login/login.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "api/server.h"
#include "api/users.h"
#include "base/error.h"
#include "base/quote.h"
#include "base/stream_read.h"
#include "base/tabwriter.h"
#include "base/url.h"
#include "base/utf8.h"
#include "cli/completion/completion.h"
#include "cli/core/instance.h"
#include "cli/core/output.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"
#include "repo/config.h"
#include "repo/credential.h"
#include "repo/repo.h"

namespace vorl::cli {
namespace {

/// Token input beyond this is not read.
constexpr std::size_t kMaxTokenBytes = 65536;

struct LoginOptions {
  std::string alias;
  bool makeDefault = false;
  bool withToken = false;
  bool list = false;
};

// Reads up to the limit in one go. Input shorter than the buffer sets the stream's fail state as a
// matter of course, so readFailed is asked whether a real error occurred. Clearing errno
// beforehand keeps an older error out of the message.
std::string readToken(std::istream& in) {
  std::string buf(kMaxTokenBytes, '\0');
  errno = 0;
  in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
  if (base::readFailed(in)) {
    throw base::Error(std::string("reading token: ") + (errno != 0 ? std::strerror(errno) : "read failed"));
  }
  // Cuts the buffer to the bytes that arrived; otherwise the token would be followed by thousands
  // of zero bytes.
  buf.resize(static_cast<std::size_t>(in.gcount()));
  return buf;
}

void defineLoginFlags(cmd::Command& c, LoginOptions& opts) {
  auto& f = c.flags();
  f.stringVar(&opts.alias, "alias", 0, "", "`name` for the instance (default: the host name)");
  f.boolVar(&opts.makeDefault, "default", 0, false, "make this the default instance (vorl.default)");
  f.boolVar(&opts.withToken, "with-token", 0, false, "read an API token from stdin and store it via git credential approve");
  f.boolVar(&opts.list, "list", 0, false, "list registered instances");
}

void loginRun(Context& ctx, const LoginOptions& opts, const Args& args) {
  const std::string& dir = ctx.dir();
  // Listing is handled first because it needs no URL, and it returns before anything is contacted
  // or changed.
  if (opts.list) {
    if (!args.empty()) throw base::Error("--list takes no URL");
    listInstances(ctx.out(), ctx.err(), dir);
    return;
  }
  if (args.empty()) throw base::Error("missing instance URL (e.g. vorl login https://forge.example.org)");
  // Host, API address and stored value all derive from this normalised URL, so they cannot
  // disagree.
  const Instance inst{"", normalizeInstanceURL(args[0]), ""};
  const std::string host = inst.host();
  std::string alias = opts.alias;
  if (alias.empty()) alias = host;
  // The alias becomes part of a config key, and the check also covers a host name used as the
  // default alias.
  if (const std::string refusal = instanceAliasRefusal(alias); !refusal.empty()) throw base::Error(refusal);

  const bool withToken = opts.withToken;
  const bool tokenAllowed = tokensAllowed(inst.url);
  std::string token;
  if (withToken) {
    // An explicit --with-token on such a URL is an error. Without the flag the instance is still
    // registered, and the status text below explains why no token was used.
    if (!tokenAllowed) throw base::Error("--with-token: " + cleartextRefusal(inst.url));
    // Comparing addresses limits the terminal test to the real standard input; a context with
    // another input stream skips it.
    if (&ctx.in() == &std::cin && isTerminal()) {
      throw base::Error(
          "--with-token reads the token from stdin; pipe it in, e.g. vorl login --with-token URL < token-file");
    }
    // A token file usually ends in a newline, which must not become part of the token. Input of
    // nothing but whitespace is caught by the next check.
    token = base::trimSpace(readToken(ctx.in()));
    if (token.empty()) throw base::Error("--with-token: stdin is empty");
  }

  // The client starts with an empty token, so the version probe tests the server before a
  // credential is attached.
  api::Client client(inst.apiURL(), "", ctx.newTransport());
  client.Debug = ctx.debug();
  client.DebugOut = &ctx.err();
  api::ServerVersion version;
  try {
    version = api::fetch<api::ServerVersion>(client, api::serverVersion());
  } catch (const std::exception& e) {
    throw base::wrap(inst.url + " does not answer like a Forgejo instance", e);
  }

  // A stored credential is looked up only when none came from stdin and the URL may carry one. Not
  // finding one is no error here.
  if (!withToken && tokenAllowed) {
    try {
      const repo::FoundCredential found = repo::findCredential(repo::Info{host, "", ""}, dir);
      token = found.token;
      client.grant({found.token, found.host});  // a redirect host's token is checked there
    } catch (const std::exception&) {
      // no stored credential: the instance is registered all the same
    }
  }

  std::string status;
  if (!token.empty()) {
    // tokenUser throws when the server rejects the token, so the storing step below is reached
    // only with one that passed.
    client.Token = token;
    const std::string login = tokenUser(client);
    status = login.empty() ? "token accepted (it lacks the read:user scope, so the user name is unknown)"
                           : "authenticated as " + login;
    if (withToken) {
      // A credential is stored with a user name; "vorl" fills that place when the server would not
      // tell the login.
      repo::storeCredential(dir, host, login.empty() ? "vorl" : login, token);
      status += "; token handed to git credential approve";
    }
  } else if (!tokenAllowed) {
    status = cleartextRefusal(inst.url) + ", so none was looked up; --global needs an https instance";
  } else {
    status = "no credentials for " + host + " found via git credential fill; --global needs a token: " +
             "vorl login --with-token " + inst.url + " < token-file";
  }

  // The first permanent change to the config. The alias "work" is stored under the key
  // vorl.work.url, which is also where logoutRun looks.
  repo::setGlobalConfig("vorl." + alias + ".url", inst.url);
  // With no default set, the new instance takes that role even without --default; later ones need
  // the flag.
  const bool becomesDefault = opts.makeDefault || repo::globalConfig("vorl.default").empty();
  if (becomesDefault) repo::setGlobalConfig("vorl.default", alias);

  auto& out = ctx.out();
  out << "instance " << alias << ": " << inst.url << " (version " << version.Version << ")\n" << status << "\n";
  if (becomesDefault) out << "default instance: " << alias << "\n";
}

void logoutRun(Context& ctx, const NoOptions&, const Args& args) {
  const std::string& alias = args[0];
  // Removing the section of the command aliases would remove every one of them.
  if (alias == kCommandAliasSection || repo::globalConfig("vorl." + alias + ".url").empty()) {
    throw base::Error("no instance " + base::quote(alias) + " in the global git config (see `vorl login --list`)");
  }
  // Removes the whole section of the alias, which is why the check above insists on a registered
  // URL first.
  repo::removeGlobalSection("vorl." + alias);
  // Without this the default would name an instance that is gone. Once it is unset, the next login
  // fills it again.
  if (repo::globalConfig("vorl.default") == alias) repo::unsetGlobalConfig("vorl.default");
  ctx.out() << "removed instance " << alias << "; stored credentials were not touched (see git-credential(1))\n";
}

}  // namespace

// Sends the request itself instead of using fetch, because the status carries the meaning: 200
// gives the login, 401 throws, and 403 returns an empty name that loginRun reads as accepted but
// unknown.
std::string tokenUser(api::Client& client) {
  const api::HttpResponse response = client.send(api::currentUser());
  switch (response.status) {
    case 200:
      try {
        return api::decodeJSON<api::User>(api::checkedBody(response)).Login;
      } catch (const std::exception& e) {
        throw base::wrap("decoding user", e);
      }
    case 401:
      throw base::Error("token rejected by the server (401 Unauthorized)");
    case 403:
      return {};  // a valid token without the read:user scope
    default:
      // Other statuses are left to checkedBody; if it does not throw, the user name counts as
      // unknown.
      api::checkedBody(response);
      return {};
  }
}

void listInstances(std::ostream& out, std::ostream& err, const std::string& dir) {
  const auto instances = registeredInstances(dir);
  if (instances.empty()) {
    err << "No instances registered (see vorl login).\n";
    return;
  }
  const std::string def = repo::gitConfig(dir, "vorl.default");
  base::TabWriter tw(out);
  for (const auto& [alias, url] : instances) {
    // User information is stripped from the URL so that an embedded password is not shown. The
    // last cell is written even when empty, so rows have the same number of columns.
    tw.write(alias + "\t" + base::withoutUserinfo(url) + "\t" + (alias == def ? "(default)" : "") + "\n");
  }
  tw.flush();
}

// Login accepts zero arguments because of --list and reports a missing URL itself, while logout
// requires exactly one, which logoutRun reads unchecked.
CommandTable loginCommands() {
  return {
      command("", CommandDecl<LoginOptions>{
                      .use = "login <url>",
                      .shortText = "Register a Forgejo instance for --global listings",
                      .json = JsonRule::None,
                      .scope = Scope::None,
                      .args = cmd::Args::atMost(1),
                      .flags = defineLoginFlags,
                      .run = loginRun,
                      .longText = "Register a Forgejo instance under an alias in the global git config\n"
                                  "(vorl.<alias>.url) and check that it is reachable. The first registered\n"
                                  "instance becomes the default (vorl.default).\n"
                                  "\n"
                                  "Tokens are never written to the git config. vorl looks them up with\n"
                                  "git credential fill; --with-token reads one from stdin, verifies it and\n"
                                  "hands it to your git credential helper.",
                  }),
      command("", CommandDecl<>{
                      .use = "logout <alias>",
                      .shortText = "Unregister a Forgejo instance",
                      .json = JsonRule::None,
                      .scope = Scope::None,
                      .args = cmd::Args::exactly(1),
                      .complete = [](const Session&) { return firstArgOnly(completeInstances); },
                      .run = logoutRun,
                  }),
  };
}

}  // namespace vorl::cli
