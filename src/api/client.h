#pragma once
// The request core: one client per command run that sends requests, follows redirects itself,
// and turns answers into bytes, records or readable errors.
#include <chrono>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "api/transport.h"
#include "api/types.h"
#include "base/error.h"
#include "base/json_depth.h"

namespace vorl::api {

/// One request to the API: method, path below the base address (query included), JSON body.
struct Request {
  std::string method;
  std::string path;
  std::optional<nlohmann::json> body;
};

/// The streamed parts of an exchange (see HttpRequest): a body read while it is sent, where a
/// 2xx answer's body goes, and who is told of the progress.
struct Streaming {
  std::optional<BodySource> source;
  BodySink sink;
  std::function<void(const TransferProgress&)> progress;
};

/// A token and the host whose stored credential supplied it (empty: the base address's host).
/// A token stored for another host (the one the API root redirects to) is that host's: the
/// client that takes it sends its requests there.
struct TokenGrant {
  std::string token;
  std::string host;
};

/// Told of an exchange the server has not answered after `after`: `begin` with what is awaited
/// (at most once an exchange, on the thread that sends it), `end` once the exchange is over.
/// No thread and no cost for an answer that comes in time.
struct SlowAnswerWatch {
  std::chrono::milliseconds after{1000};
  std::function<void(const std::string& what)> begin;
  std::function<void()> end;
};

/// The forge's API at one base address, with the token of the command.
class Client {
 public:
  /// API base address without a trailing slash, normally "https://" + host + "/api/v1".
  std::string BaseURL;
  /// API token; empty means requests carry no Authorization header.
  std::string Token;
  /// Git remote the repository was detected from (for messages only).
  std::string Remote;
  /// Writes "debug: METHOD URL" for every request attempt.
  bool Debug = false;
  /// Host whose stored credential supplied the token; empty when it is BaseURL's host.
  std::string CredentialHost;
  /// Where debug lines go.
  std::ostream* DebugOut = &std::cerr;
  /// Told of answers slow to come (a spinner); nullptr: nobody.
  std::shared_ptr<const SlowAnswerWatch> SlowAnswers;

  /// A client sending through `transport`.
  Client(std::string baseURL, std::string token, std::unique_ptr<Transport> transport);

  /// Takes the token and the host that supplied it. When that host is not BaseURL's, BaseURL
  /// becomes that host's API ("https://" + host + "/api/v1"): a token never goes to a host
  /// it was not stored for, not even to the one that redirected to it.
  void grant(const TokenGrant& granted);
  /// Takes Token and CredentialHost from a look-up still running: until it ends, requests open
  /// their connection and wait for it just before sending; its failure fails them unsent.
  void setPendingToken(std::shared_future<TokenGrant> pending);
  /// Waits for a pending token; throws the look-up's failure. For a command about to ask the
  /// user for something that its first request will carry.
  void awaitToken();

  /// Limits every later request as a whole; used with short limits by completion.
  void setTimeout(std::chrono::milliseconds limit);

  /// Sends `method` to BaseURL + "/" + `path` with `body` as JSON, following up to nine
  /// redirects; any non-3xx answer is returned whatever its status.
  HttpResponse send(const std::string& method, const std::string& path,
                    const std::optional<nlohmann::json>& body = std::nullopt);

  /// As send, with `body` sent as it is and `headers` added, each replacing a default header
  /// (Content-Type, Accept) of the same name; the token's header is always the client's own.
  HttpResponse exchange(const std::string& method, const std::string& path, const HeaderList& headers,
                        const std::optional<std::string>& body);

  /// As exchange, with the parts in `streaming` streamed. `target` is a path below BaseURL or
  /// an absolute http(s) address the server gave (a file's download address), which gets the
  /// token only on the terms of a redirect: https (or this machine), and BaseURL's host or
  /// the credential's.
  HttpResponse stream(const std::string& method, const std::string& target, const HeaderList& headers,
                      const Streaming& streaming);

  /// send(request.method, request.path, request.body).
  HttpResponse send(const Request& request);

 private:
  /// Sends `first` (its url absolute) and follows redirects: the token goes with the first
  /// attempt when `tokenFirst`, with a redirect on the terms of tokenMayFollow for `tokenHost`.
  /// A first request below BaseURL follows the client when its token moves it (see grant).
  HttpResponse follow(HttpRequest first, bool tokenFirst, std::string tokenHost);

  /// A token look-up that has not been waited for yet.
  struct PendingToken {
    std::shared_future<TokenGrant> grant;
    std::mutex lock;
    bool taken = false;
  };
  /// Whether Token may be read without waiting.
  bool tokenSettled();
  /// BaseURL, read under the look-up's lock while a pending token may still move it.
  std::string baseNow();

  std::unique_ptr<Transport> hc_;
  std::unique_ptr<PendingToken> pending_;
};

/// A client over libcurl with those four fields set, Remote empty and Debug off.
Client curlClient(std::string baseURL, std::string token);

/// The "message" member of an answer's JSON object body (exact name first, then any letter
/// case); empty when there is none, or when the server hid it (as it does for a 500).
std::string serverMessage(const std::string& body);

/// The error of an answer whose status is not 2xx: its message, and the status for a caller
/// that words some statuses itself (a 404 naming what was not found).
class StatusError : public base::Error {
 public:
  StatusError(const std::string& message, int status) : base::Error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

/// The body of a 2xx answer (the answer's own, not a copy); any other status becomes a
/// StatusError carrying the server's message, a body that could not be read an error.
const std::string& checkedBody(const HttpResponse& response);

/// The answer decoded as T; an empty body gives T{}. Records whose answer carries more than its
/// body (a search's total count) specialise this beside their declaration.
template <typename T>
T Result(const HttpResponse& response, SkippedMembers skipped = {}) {
  const std::string& body = checkedBody(response);
  if (body.empty()) return T{};
  try {
    return decodeJSON<T>(body, skipped);
  } catch (const base::JsonTooDeep&) {
    throw;  // says all there is to say about the answer
  } catch (const std::exception& e) {
    throw base::wrap("unmarshaling response", e);
  }
}

/// Sends `request` with `client` and decodes the answer as T.
template <typename T>
T fetch(Client& client, const Request& request) {
  return Result<T>(client.send(request));
}

}  // namespace vorl::api
