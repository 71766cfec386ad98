#include "api/client.h"

#include <utility>

#include "api/curl_transport.h"
#include "api/json_body.h"
#include "base/url.h"
#include "base/utf8.h"

namespace vorl::api {
namespace {

/// Requests sent for one Do: the first one and at most nine redirects.
constexpr int kMaxAttempts = 10;

/// Lower-cased host name of `url`; empty when it does not parse.
std::string hostOf(const std::string& url) {
  try {
    return base::toLowerUnicode(base::parseUrl(url).hostname());
  } catch (const std::exception&) {
    return {};
  }
}

/// Whether a redirect target may see the token: https only, and only the host the command
/// addressed or the one whose credential supplied the token.
bool tokenMayFollow(const std::string& url, const std::string& firstHost, const std::string& credentialHost) {
  std::string host;
  try {
    base::Url target = base::parseUrl(url);
    if (base::toLowerUnicode(target.scheme) != "https") return false;
    host = base::toLowerUnicode(target.hostname());
  } catch (const std::exception&) {
    return false;
  }
  if (host.empty()) return false;
  if (host == firstHost) return true;
  return !credentialHost.empty() && host == hostOf("https://" + credentialHost);
}

/// The "message" member of a JSON object body (exact name first, then any letter case).
std::string serverMessage(const std::string& body) {
  nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
  if (!parsed.is_object()) return {};
  auto it = parsed.find("message");
  if (it == parsed.end()) {
    for (it = parsed.begin(); it != parsed.end(); ++it) {
      if (base::toLowerUnicode(it.key()) == "message") break;
    }
  }
  if (it == parsed.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

}  // namespace

Client::Client(std::string baseURL, std::string token, std::string owner, std::string repo,
               std::unique_ptr<Transport> transport)
    : BaseURL(std::move(baseURL)),
      Token(std::move(token)),
      Owner(std::move(owner)),
      Repo(std::move(repo)),
      hc_(std::move(transport)) {}

Client New(std::string baseURL, std::string token, std::string owner, std::string repo) {
  return Client(std::move(baseURL), std::move(token), std::move(owner), std::move(repo), newCurlTransport());
}

std::string Client::repoPath(std::string_view rest) const {
  std::string path = "repos/" + Owner + "/" + Repo;
  path += rest;
  return path;
}

HttpResponse Client::Send(const Request& request) { return Do(request.method, request.path, request.body); }

void Client::SetTimeout(std::chrono::milliseconds limit) { hc_->setTimeout(limit); }

HttpResponse Client::Do(const std::string& method, const std::string& path,
                        const std::optional<nlohmann::json>& body) {
  std::optional<std::string> encoded;
  if (body) {
    try {
      encoded = encodeJSONBody(*body);
    } catch (const std::exception& e) {
      throw base::wrap("marshaling body", e);
    }
  }
  std::string url = BaseURL + "/" + path;
  const std::string firstHost = hostOf(url);
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    if (Debug) {
      std::lock_guard<std::mutex> guard(*debugLock_);
      *DebugOut << "debug: " << method << ' ' << url << '\n';
    }
    HttpRequest request{method, url, {}, encoded};
    if (encoded) request.headers.emplace_back("Content-Type", "application/json");
    request.headers.emplace_back("Accept", "application/json");
    if (!Token.empty() && (attempt == 1 || tokenMayFollow(url, firstHost, CredentialHost))) {
      request.headers.emplace_back("Authorization", "token " + Token);
    }
    HttpResponse response = hc_->send(request);
    if (response.status < 300 || response.status > 399) return response;
    std::string location = response.header("Location");
    if (location.empty()) throw base::Error("redirect with no Location header");
    // Used as received, not resolved against the current address.
    url = std::move(location);
  }
  throw base::Error("too many redirects");
}

std::string readBody(const HttpResponse& response) {
  if (response.bodyError) throw base::Error("reading response: " + *response.bodyError);
  if (response.status >= 200 && response.status <= 299) return response.body;
  std::string message = serverMessage(response.body);
  if (message.empty()) message = response.body;
  std::string text = response.statusText() + ": " + message;
  if (response.status == 401) {
    text += " (token missing or invalid; check `git config vorl.token` or your git credential helper)";
  } else if (response.status == 403) {
    text += " (token may lack required scopes; check User Settings → Applications in Forgejo)";
  }
  throw base::Error(text);
}

std::string RawResult(const HttpResponse& response) { return readBody(response); }

}  // namespace vorl::api
