#include "cli/core/client_setup.h"

#include <future>

#include "api/curl_transport.h"
#include "base/error.h"
#include "repo/credential.h"
#include "repo/repo.h"

namespace vorl::cli {
namespace {

// A client of `apiURL`, its token still to come, whose debug lines go where the run's
// diagnostics go.
api::Client clientFor(Context& ctx, const std::string& apiURL) {
  api::Client client(apiURL, "", ctx.newTransport());
  client.Debug = ctx.debug();
  client.DebugOut = &ctx.err();
  client.SlowAnswers = ctx.slowAnswers();
  return client;
}

/// Gives `client` its token. vorl.token is there at once; git's credential helper is asked on
/// another thread, while the client's first request connects, which goes out once the token is
/// known. Under --debug the helper is waited for, so that its source line comes before the
/// request lines. A failed look-up is thrown (now or by the request) as `failure` makes it.
template <typename Failure>
void grantToken(Context& ctx, api::Client& client, const std::string& host, const std::string& configured,
                Failure failure) {
  if (configured.empty() && !ctx.debug()) {
    client.setPendingToken(std::async(std::launch::async, [host, dir = ctx.dir(), failure] {
                             try {
                               const repo::FoundCredential found =
                                   repo::findCredential(repo::Info{host, "", ""}, dir);
                               return api::TokenGrant{found.token, found.host};
                             } catch (const std::exception& e) {
                               throw failure(e);
                             }
                           }).share());
    return;
  }
  FoundToken found;
  try {
    found = findToken(ctx, host, configured);
  } catch (const std::exception& e) {
    throw failure(e);
  }
  client.grant({found.token, found.credentialHost});
}

/// A failed token look-up of `step`, with how to store a token for the forge at `url`.
base::Error withLoginHint(const std::string& step, const std::string& url, const std::exception& e) {
  return base::Error(step + ": " + e.what() + "; store a token with `vorl login --with-token " + url + " < token-file`");
}

}  // namespace

FoundToken findToken(Context& ctx, const std::string& host, const std::string& configuredToken) {
  FoundToken found{configuredToken, "git config vorl.token", ""};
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
  api::Client client = clientFor(ctx, info.apiURL());
  client.Remote = detected.remote;
  grantToken(ctx, client, info.Host, detected.settings.config.get("vorl.token"),
             [url = "https://" + info.Host](const std::exception& e) { return withLoginHint("getting credentials", url, e); });
  return client;
}

api::Client newInstanceClient(Context& ctx, const Instance& inst, const TokenTerms& terms) {
  if (!tokensAllowed(inst.url)) throw base::Error(cleartextRefusal(inst.url));
  const auto loading = api::loadCurlInBackground();  // beside the token look-up, as above
  if (ctx.debug()) ctx.err() << "debug: instance " << inst.url << " (" << inst.source << ")\n";
  api::Client client = clientFor(ctx, inst.apiURL());
  const std::string step = terms.neededBy.empty() ? "getting credentials" : terms.neededBy + " needs a token for " + inst.host();
  const auto failure = [step, url = inst.url](const std::exception& e) { return withLoginHint(step, url, e); };
  const std::string configured = terms.byHostOnly ? "" : ctx.settings().config.get("vorl.token");
  grantToken(ctx, client, inst.host(), configured, failure);
  return client;
}

}  // namespace vorl::cli
