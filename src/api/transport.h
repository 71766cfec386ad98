#pragma once
// The seam between the request core and the network: one HTTP exchange at a time.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorl::api {

/// Header fields in the order they are sent or received; names keep their spelling.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

/// A request body produced while it is sent, `size` bytes in all. `read(offset, buffer,
/// count)` fills `buffer` with the bytes from `offset` on and returns how many it wrote: all
/// `count` unless the body ends first. Reading by offset lets the body be sent again (after a
/// redirect or a rewind) without keeping it; a failure is thrown as base::Error.
struct BodySource {
  std::uint64_t size = 0;
  std::function<std::size_t(std::uint64_t offset, char* buffer, std::size_t count)> read;
};

/// Takes the body of a 2xx answer piece by piece as it arrives; a failure (a full disk) is
/// thrown as base::Error and ends the transfer.
using BodySink = std::function<void(std::string_view bytes)>;

/// Bytes moved so far and in all (0: not known yet), each way.
struct TransferProgress {
  std::uint64_t sent = 0;
  std::uint64_t sendTotal = 0;
  std::uint64_t received = 0;
  std::uint64_t receiveTotal = 0;
};

/// One request as it goes on the wire.
struct HttpRequest {
  std::string method;
  std::string url;
  HeaderList headers;
  std::optional<std::string> body;
  /// In place of `body`: a body read while it is sent, never held whole.
  std::optional<BodySource> source = std::nullopt;
  /// When set, a 2xx answer's body goes here instead of HttpResponse::body; the body of any
  /// other answer is still read whole, for its error message.
  BodySink sink = nullptr;
  /// When set, told of the bytes moved from time to time during the exchange.
  std::function<void(const TransferProgress&)> progress = nullptr;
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
