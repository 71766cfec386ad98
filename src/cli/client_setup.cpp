/*
 * Builds API clients from a Context, for the detected repository or for a whole instance. Both
 * routes start loading libcurl, find a token and finish in clientFor, which applies the debug
 * settings and credential host. They differ in where host and API address come from, and only the
 * repository's client gets an owner, a name and a remote.
 */
#include "cli/client_setup.h"

#include "api/curl_transport.h"
#include "base/error.h"
#include "repo/credential.h"
#include "repo/repo.h"

namespace vorl::cli {
namespace {

// A client of `apiURL` whose debug lines go where the run's diagnostics go.
api::Client clientFor(Context& ctx, const std::string& apiURL, const FoundToken& found, std::string owner,
                      std::string name) {
  api::Client client(apiURL, found.token, std::move(owner), std::move(name), ctx.newTransport());
  client.Debug = ctx.debug();
  // The client keeps a pointer to this stream, so the stream must outlive it.
  client.DebugOut = &ctx.err();
  client.CredentialHost = found.credentialHost;
  return client;
}

}  // namespace

// Reads vorl.token from git's configuration itself, for callers that have no settings loaded.
FoundToken findToken(Context& ctx, const std::string& host) {
  return findToken(ctx, host, repo::GitConfig(ctx.dir(), "vorl.token"));
}

FoundToken findToken(Context& ctx, const std::string& host, const std::string& configuredToken) {
  FoundToken found{configuredToken, "git config vorl.token", ""};
  // An empty configured token means none is set, and the credential helper is asked instead.
  if (found.token.empty()) {
    const repo::FoundCredential credential = repo::findCredential(repo::Info{host, "", ""}, ctx.dir());
    found = {credential.token, "git credential fill (host=" + host + ")", credential.host};
  }
  if (ctx.debug()) {
    ctx.err() << "debug: credential source: " << found.source << " (token length=" << found.token.size() << ")\n";
  }
  return found;
}

api::Client newClient(Context& ctx) {
  // Loading libcurl (and the TLS library under it) takes about as long as git takes to answer
  // the look-ups below: both happen at once.
  const auto loading = api::loadCurlInBackground();
  const Repository& detected = ctx.repository();
  const repo::Info& info = detected.info;
  FoundToken found;
  try {
    // The token comes from the settings already held with the repository, which spares another
    // GitConfig call.
    found = findToken(ctx, info.Host, detected.settings.config.get("vorl.token"));
  } catch (const std::exception& e) {
    throw base::wrap("getting credentials", e);
  }
  api::Client client = clientFor(ctx, info.APIURL(), found, info.Owner, info.Name);
  client.Remote = detected.remote;
  return client;
}

api::Client newInstanceClient(Context& ctx, const Instance& inst) {
  // Comes before the look-up, so that no credential is fetched for an address that may not receive
  // one.
  if (!tokensAllowed(inst.url)) throw base::Error(cleartextRefusal(inst.url));
  const auto loading = api::loadCurlInBackground();  // beside the token look-up, as above
  if (ctx.debug()) ctx.err() << "debug: instance " << inst.url << " (" << inst.source << ")\n";
  FoundToken found;
  try {
    found = findToken(ctx, inst.host());
  } catch (const std::exception& e) {
    // The message gains a hint with the login command for this very address, which is why a new
    // Error is built instead of using wrap.
    throw base::Error("getting credentials: " + std::string(e.what()) +
                      "; store a token with `vorl login --with-token " + inst.url + " < token-file`");
  }
  // An instance client belongs to no repository, hence the empty owner and name.
  return clientFor(ctx, inst.apiURL(), found, "", "");
}

}  // namespace vorl::cli
