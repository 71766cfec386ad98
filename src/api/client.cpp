#include "api/client.h"

#include <utility>

#include "api/curl_transport.h"
#include "api/json_body.h"
#include "base/url.h"
#include "base/utf8.h"

namespace vorl::api {
namespace {

/// Requests sent for one exchange: the first one and at most nine redirects.
constexpr int kMaxAttempts = 10;

/// Lower-cased host name of `url`; empty when it does not parse.
std::string hostOf(const std::string& url) {
  try {
    return base::toLowerUnicode(base::parseUrl(url).hostname());
  } catch (const std::exception&) {
    return {};
  }
}

/// Lower-cased scheme of `url`; empty when it does not parse.
std::string schemeOf(const std::string& url) {
  try {
    return base::toLowerUnicode(base::parseUrl(url).scheme);
  } catch (const std::exception&) {
    return {};
  }
}

/// Whether a redirect target may see the token: https, or plain http to this machine itself
/// (reached only from http, as a step down from https is refused), and only the host the
/// command addressed or the one whose credential supplied the token.
bool tokenMayFollow(const std::string& url, const std::string& firstHost, const std::string& credentialHost) {
  std::string host;
  try {
    base::Url target = base::parseUrl(url);
    host = base::toLowerUnicode(target.hostname());
    const std::string scheme = base::toLowerUnicode(target.scheme);
    if (scheme != "https" && !(scheme == "http" && base::isLoopbackHost(host))) return false;
  } catch (const std::exception&) {
    return false;
  }
  if (host.empty()) return false;
  if (host == firstHost) return true;
  return !credentialHost.empty() && host == hostOf("https://" + credentialHost);
}

/// The most bytes of server text that an error line shows.
constexpr std::size_t kShownBytes = 200;

/// `text` cut to at most `limit` bytes, never inside a UTF-8 sequence.
std::string_view cutAt(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

/// Whether an answer is a web page (a proxy's or the forge's own error page) rather than API
/// text: its Content-Type says so, or its text opens as a page does.
bool isHtmlPage(const HttpResponse& response) {
  std::string type = response.header("Content-Type");
  for (char& c : type) c = base::toLowerAscii(c);
  if (type.starts_with("text/html") || type.starts_with("application/xhtml")) return true;
  std::string head(cutAt(base::trimSpace(cutAt(response.body, 1024)), 64));
  for (char& c : head) c = base::toLowerAscii(c);
  return head.starts_with("<!doctype html") || head.starts_with("<html");
}

/// Server text fit for one error line: the text itself when it is one short line, else its
/// first line cut short with the size of the whole; a huge body is never poured onto the terminal.
std::string oneLine(std::string_view text) {
  const auto fits = [](std::string_view t) {
    return t.size() <= kShownBytes && t.find_first_of("\r\n") == std::string_view::npos;
  };
  const std::string head = base::trimSpace(cutAt(text, 64 * 1024));
  if (head.size() <= kShownBytes && text.size() <= 64 * 1024 && fits(head)) return head;
  const std::string_view first = std::string_view(head).substr(0, head.find_first_of("\r\n"));
  return std::string(cutAt(first, kShownBytes)) + "\u2026 (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace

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


Client::Client(std::string baseURL, std::string token, std::unique_ptr<Transport> transport)
    : BaseURL(std::move(baseURL)), Token(std::move(token)), hc_(std::move(transport)) {}

Client curlClient(std::string baseURL, std::string token) {
  return Client(std::move(baseURL), std::move(token), newCurlTransport());
}

HttpResponse Client::send(const Request& request) { return send(request.method, request.path, request.body); }

void Client::setTimeout(std::chrono::milliseconds limit) { hc_->setTimeout(limit); }

void Client::setPendingToken(std::shared_future<TokenGrant> pending) {
  pending_ = std::make_unique<PendingToken>();
  pending_->grant = std::move(pending);
}

void Client::awaitToken() {
  if (!pending_) return;
  std::lock_guard<std::mutex> guard(pending_->lock);
  if (pending_->taken) return;
  grant(pending_->grant.get());  // a failure stays for every later caller
  pending_->taken = true;
}

void Client::grant(const TokenGrant& granted) {
  Token = granted.token;
  CredentialHost = granted.host;
  const std::string host = base::toLowerUnicode(granted.host);
  if (!host.empty() && host != hostOf(BaseURL)) BaseURL = "https://" + granted.host + "/api/v1";
}

std::string Client::baseNow() {
  if (!pending_) return BaseURL;
  std::lock_guard<std::mutex> guard(pending_->lock);
  return BaseURL;
}

bool Client::tokenSettled() {
  if (!pending_) return true;
  std::lock_guard<std::mutex> guard(pending_->lock);
  return pending_->taken;
}

HttpResponse Client::send(const std::string& method, const std::string& path,
                          const std::optional<nlohmann::json>& body) {
  std::optional<std::string> encoded;
  if (body) {
    try {
      encoded = encodeJSONBody(*body);
    } catch (const std::exception& e) {
      throw base::wrap("marshaling body", e);
    }
  }
  return exchange(method, path, {}, encoded);
}

namespace {

/// The request's headers: Content-Type (when a body goes out) and Accept by default, replaced
/// by the caller's of the same name; an Authorization of the caller's never goes out.
HeaderList headersWithDefaults(const HeaderList& headers, bool hasBody) {
  HeaderList fixed;
  const auto given = [&](std::string_view name) {
    for (const auto& [have, value] : headers) {
      if (base::toLowerUnicode(have) == base::toLowerUnicode(name)) return true;
    }
    return false;
  };
  if (hasBody && !given("Content-Type")) fixed.emplace_back("Content-Type", "application/json");
  if (!given("Accept")) fixed.emplace_back("Accept", "application/json");
  for (const auto& header : headers) {
    if (base::toLowerUnicode(header.first) != "authorization") fixed.push_back(header);
  }
  return fixed;
}

bool isAbsolute(const std::string& target) {
  return schemeOf(target) == "https" || schemeOf(target) == "http";
}

}  // namespace

HttpResponse Client::exchange(const std::string& method, const std::string& path, const HeaderList& headers,
                              const std::optional<std::string>& body) {
  HttpRequest request{method, baseNow() + "/" + path, headersWithDefaults(headers, body.has_value()), body};
  const std::string host = hostOf(request.url);
  if (!SlowAnswers) return follow(std::move(request), true, host);
  // The transport reports progress now and then while it waits: the first report past the
  // watch's delay begins it.
  struct Watching {
    const SlowAnswerWatch& watch;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    bool begun = false;
    ~Watching() {
      if (begun && watch.end) watch.end();
    }
  } watching{*SlowAnswers};
  const std::string what = host + " to answer " + method + " /" + path.substr(0, path.find('?'));
  request.progress = [&watching, what](const TransferProgress&) {
    if (watching.begun || std::chrono::steady_clock::now() - watching.start < watching.watch.after) return;
    watching.begun = true;
    if (watching.watch.begin) watching.watch.begin(what);
  };
  return follow(std::move(request), true, host);
}

HttpResponse Client::stream(const std::string& method, const std::string& target, const HeaderList& headers,
                            const Streaming& streaming) {
  const bool absolute = isAbsolute(target);
  if (absolute) awaitToken();  // whether the address may see the token depends on the credential's host
  const std::string base = baseNow();
  HttpRequest request{method, absolute ? target : base + "/" + target,
                      headersWithDefaults(headers, streaming.source.has_value()), std::nullopt};
  request.source = streaming.source;
  request.sink = streaming.sink;
  request.progress = streaming.progress;
  const std::string apiHost = hostOf(base);
  const bool tokenFirst = !absolute || tokenMayFollow(request.url, apiHost, CredentialHost);
  return follow(std::move(request), tokenFirst, apiHost);
}

namespace {

/// Thrown from the late headers when the token turned out to belong to another host: the
/// connection made meanwhile is dropped with nothing sent.
struct TokenElsewhere {};

}  // namespace

HttpResponse Client::follow(HttpRequest request, bool tokenFirst, std::string tokenHost) {
  const HeaderList fixed = request.headers;
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    if (Debug) {
      // Requests go out from several threads at once, of one client or of several (one per
      // instance) that share the stream: every debug line stays whole.
      static std::mutex debugLock;
      std::lock_guard<std::mutex> guard(debugLock);
      *DebugOut << "debug: " << request.method << ' ' << request.url << '\n';
    }
    request.headers = fixed;
    HttpResponse response;
    const std::string base = baseNow();
    std::optional<HttpResponse> early;
    if (attempt == 1 && tokenFirst && !tokenSettled() && request.url.starts_with(base)) {
      // The connection is made while the token is looked up; the request leaves once it is
      // known, unless the token moved the client to its own host: then it goes there instead.
      try {
        early = hc_->sendWithLateHeaders(request, [this, &base] {
          awaitToken();
          if (BaseURL != base) throw TokenElsewhere{};
          return Token.empty() ? HeaderList{} : HeaderList{{"Authorization", "token " + Token}};
        });
      } catch (const TokenElsewhere&) {
        request.url = BaseURL + request.url.substr(base.size());
        tokenHost = hostOf(BaseURL);
      }
    }
    if (early) {
      response = std::move(*early);
    } else {
      awaitToken();  // a redirect's terms need the credential's host
      const bool mayCarry = attempt == 1 ? tokenFirst : tokenMayFollow(request.url, tokenHost, CredentialHost);
      if (!Token.empty() && mayCarry) request.headers.emplace_back("Authorization", "token " + Token);
      response = hc_->send(request);
    }
    if (response.status < 300 || response.status > 399) return response;
    std::string location = response.header("Location");
    if (location.empty()) throw base::Error("redirect with no Location header");
    if (!Token.empty() && schemeOf(request.url) == "https" && schemeOf(location) == "http") {
      throw base::Error("redirect from https to http refused: tokens are not sent in clear text (" + location + ")");
    }
    // Used as received, not resolved against the current address.
    request.url = std::move(location);
  }
  throw base::Error("too many redirects");
}

const std::string& checkedBody(const HttpResponse& response) {
  if (response.bodyError) throw base::Error("reading response: " + *response.bodyError);
  if (response.status >= 200 && response.status <= 299) return response.body;
  std::string message = serverMessage(response.body);
  std::string text;
  if (message.empty() && isHtmlPage(response)) {
    text = response.statusText() + " (the server answered with an HTML page)";
  } else {
    text = response.statusText() + ": " + oneLine(message.empty() ? response.body : message);
  }
  if (response.status == 401) {
    text += " (token missing or invalid; check `git config vorl.token` or your git credential helper)";
  } else if (response.status == 403) {
    text += " (token may lack required scopes; check User Settings → Applications in Forgejo)";
  }
  throw StatusError(text, response.status);
}

}  // namespace vorl::api
