#pragma once
// The seam between the request core and the network: one HTTP exchange at a time.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorl::api {

/// Header fields in the order they are sent or received; names keep their spelling.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

/// One request as it goes on the wire.
struct HttpRequest {
  std::string method;
  std::string url;
  HeaderList headers;
  std::optional<std::string> body;
};

/// Headers known only once the connection is up (a token still being looked up).
using LateHeaders = std::function<HeaderList()>;

/// One response with its whole body already read.
struct HttpResponse {
  int status = 0;
  /// Reason phrase of the status line; empty when the server sent none (HTTP/2).
  std::string reason;
  HeaderList headers;
  std::string body;
  /// Set when the status line arrived but the body could not be read.
  std::optional<std::string> bodyError;
  /// Protocol of the status line ("HTTP/1.1", "HTTP/2"); empty when the transport does not say.
  std::string protocol;

  /// Value of the first header called `name` (any letter case); empty when there is none.
  std::string header(std::string_view name) const;
  /// "404 Not Found": the code and the reason phrase, the standard phrase when none was sent.
  std::string statusText() const;
};

/// Standard reason phrase of an HTTP status code; empty for codes without one.
std::string_view reasonPhrase(int status);

/// Sends requests; redirects are handed back, never followed.
class Transport {
 public:
  virtual ~Transport() = default;
  /// Sends `request` and reads the whole answer; throws base::Error in the transport's own words.
  virtual HttpResponse send(const HttpRequest& request) = 0;
  /// As send, with `late` added to the headers: the connection is opened first and `late`
  /// called just before the request goes out; what it throws ends the exchange with nothing
  /// sent and the connection closed, and is thrown on. This default calls it before sending.
  virtual HttpResponse sendWithLateHeaders(const HttpRequest& request, const LateHeaders& late);
  /// Limits each later request as a whole (connecting, sending, reading); zero means no limit.
  virtual void setTimeout(std::chrono::milliseconds limit) = 0;
};

}  // namespace vorl::api
