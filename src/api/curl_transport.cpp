#include "api/curl_transport.h"

#include "api/curl_library.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "api/trust_store.h"
#include "base/build_info.h"
#include "base/error.h"
#include "base/url.h"
#include "base/utf8.h"

namespace vorl::api {
namespace {

/// Failures to reach the server at all, which libcurl words with the address it dialled (the
/// proxy's, when there is one).
bool isConnectFailure(CURLcode code) {
  return code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT;
}

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

/// Whether the NO_PROXY list `list` covers `host`, as libcurl reads it: "*", or an entry that
/// is the host or a domain it is in (a leading '.' allowed).
bool exemptFromProxy(const std::string& list, const std::string& host) {
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find_first_of(", ", start);
    if (end == std::string::npos) end = list.size();
    std::string entry = list.substr(start, end - start);
    start = end + 1;
    if (entry.empty()) continue;
    if (entry == "*") return true;
    if (entry.front() == '.') entry.erase(0, 1);
    if (host == entry || (host.size() > entry.size() && host.ends_with("." + entry))) return true;
  }
  return false;
}

/// The proxy libcurl takes from the environment for `url` (scheme and host), as "host:port";
/// empty when there is none.
std::string proxyFor(const base::Url& url) {
  std::string noProxy = environmentValue("no_proxy");
  if (noProxy.empty()) noProxy = environmentValue("NO_PROXY");
  if (exemptFromProxy(noProxy, url.hostname())) return "";
  const bool https = url.scheme == "https";
  std::string proxy;
  for (const char* name : {https ? "https_proxy" : "http_proxy", https ? "HTTPS_PROXY" : "", "all_proxy", "ALL_PROXY"}) {
    if (*name != '\0' && proxy.empty()) proxy = environmentValue(name);
  }
  if (proxy.empty()) return "";
  try {
    const base::Url parsed = base::parseUrl(proxy.find("://") == std::string::npos ? "http://" + proxy : proxy);
    return parsed.host.empty() ? proxy : parsed.host;
  } catch (const std::exception&) {
    return proxy;
  }
}

/// "connecting to HOST[:PORT] (through proxy P)": the forge the request was for, not only the
/// address that could not be reached.
std::string connectingTo(const std::string& address) {
  try {
    const base::Url url = base::parseUrl(address);
    std::string text = "connecting to " + url.host;
    const std::string proxy = proxyFor(url);
    if (!proxy.empty()) text += " (through proxy " + proxy + ")";
    return text;
  } catch (const std::exception&) {
    return "connecting to " + address;
  }
}


std::string trimLineEnd(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) {
    s.remove_suffix(1);
  }
  return std::string(s);
}

/// Collects the header block of the final response; an interim (1xx) block is replaced.
struct HeaderSink {
  HttpResponse* response;
  bool statusSeen = false;

  void line(std::string_view raw) {
    std::string text = trimLineEnd(raw);
    if (text.rfind("HTTP/", 0) == 0) {
      // "HTTP/1.1 404 Not Found" or "HTTP/2 404": a new block starts.
      response->headers.clear();
      response->reason.clear();
      std::size_t codeStart = text.find(' ');
      if (codeStart == std::string::npos) return;
      response->protocol = text.substr(0, codeStart);
      std::size_t reasonStart = text.find(' ', codeStart + 1);
      if (reasonStart != std::string::npos) response->reason = text.substr(reasonStart + 1);
      int code = std::atoi(text.c_str() + codeStart + 1);
      response->status = code;
      statusSeen = code >= 200;
      return;
    }
    std::size_t colon = text.find(':');
    if (colon == std::string::npos) return;
    std::size_t valueStart = text.find_first_not_of(" \t", colon + 1);
    response->headers.emplace_back(text.substr(0, colon),
                                   valueStart == std::string::npos ? "" : text.substr(valueStart));
  }
};

bool isContentType(std::string_view name) { return base::equalFoldAscii(name, "content-type"); }

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  static_cast<HeaderSink*>(user)->line(std::string_view(data, size * count));
  return size * count;
}

/// The most room made for a body ahead of its bytes, whatever length the server announces.
constexpr std::uint64_t kMostReserved = 256ULL << 20;

/// Makes room for the whole body before its first bytes arrive, so that it is read into one
/// buffer instead of growing by copies: its length when the server sent one; eight times that
/// for a compressed body (a guess: JSON shrinks about that much; room never written to takes
/// no memory).
void reserveBody(HttpResponse& response) {
  const std::string length = response.header("Content-Length");
  std::uint64_t size = 0;
  const auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), size);
  if (length.empty() || ec != std::errc() || end != length.data() + length.size()) return;
  const std::string encoding = response.header("Content-Encoding");
  if (!encoding.empty() && !base::equalFoldAscii(encoding, "identity")) {
    size = size > kMostReserved / 8 ? kMostReserved : size * 8;
  }
  response.body.reserve(static_cast<std::size_t>(std::min(size, kMostReserved)));
}

/// The streamed parts of one exchange: where the body comes from and goes to, the progress
/// callback, and the first failure of any of them, which ends the transfer and is rethrown.
struct Streams {
  const HttpRequest& request;
  HttpResponse& response;
  std::uint64_t offset = 0;  // of the next byte of the request body to read
  std::exception_ptr failure;

  template <typename F>
  bool guarded(F&& f) {
    try {
      f();
      return true;
    } catch (...) {
      if (!failure) failure = std::current_exception();
      return false;
    }
  }
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto& streams = *static_cast<Streams*>(user);
  const std::string_view bytes(data, size * count);
  const int status = streams.response.status;
  if (!streams.request.sink || status < 200 || status > 299) {
    if (streams.response.body.empty()) reserveBody(streams.response);
    streams.response.body.append(bytes);
    return bytes.size();
  }
  // Anything but the full count makes libcurl end the transfer.
  return streams.guarded([&] { streams.request.sink(bytes); }) ? bytes.size() : 0;
}

size_t onRead(char* buffer, size_t size, size_t count, void* user) {
  auto& streams = *static_cast<Streams*>(user);
  const BodySource& source = *streams.request.source;
  size_t wrote = 0;
  const bool ok = streams.guarded([&] {
    if (streams.offset >= source.size) return;
    const std::uint64_t left = source.size - streams.offset;
    wrote = source.read(streams.offset, buffer, left < size * count ? static_cast<size_t>(left) : size * count);
  });
  if (!ok) return CURL_READFUNC_ABORT;
  streams.offset += wrote;
  return wrote;
}

int onSeek(void* user, curl_off_t offset, int origin) {
  auto& streams = *static_cast<Streams*>(user);
  if (origin != SEEK_SET || offset < 0) return CURL_SEEKFUNC_CANTSEEK;
  streams.offset = static_cast<std::uint64_t>(offset);
  return CURL_SEEKFUNC_OK;
}

int onProgress(void* user, curl_off_t receiveTotal, curl_off_t received, curl_off_t sendTotal, curl_off_t sent) {
  auto& streams = *static_cast<Streams*>(user);
  const auto count = [](curl_off_t n) { return n > 0 ? static_cast<std::uint64_t>(n) : 0; };
  const TransferProgress progress{count(sent), count(sendTotal), count(received), count(receiveTotal)};
  return streams.guarded([&] { streams.request.progress(progress); }) ? 0 : 1;
}

/// Adds a request's late headers once the connection is up, just before libcurl sends the
/// request; a failure is kept for the caller and aborts the exchange unsent.
struct LateHeaderHook {
  const LateHeaders* source;
  curl_slist* list;  // the request's header list, never empty, so appending keeps its head
  std::exception_ptr failure;

  static int beforeSending(void* user, char*, char*, int, int) {
    auto* self = static_cast<LateHeaderHook*>(user);
    try {
      for (const auto& [name, value] : (*self->source)()) {
        if (curlLibrary().slist_append(self->list, (name + ": " + value).c_str()) == nullptr) {
          throw base::Error(curlLibrary().easy_strerror(CURLE_OUT_OF_MEMORY));
        }
      }
      return CURL_PREREQFUNC_OK;
    } catch (...) {
      self->failure = std::current_exception();
      return CURL_PREREQFUNC_ABORT;
    }
  }
};

struct SlistDeleter {
  void operator()(curl_slist* list) const { curlLibrary().slist_free_all(list); }
};
struct UrlDeleter {
  void operator()(CURLU* url) const { curlLibrary().url_cleanup(url); }
};

class CurlTransport : public Transport {
 public:
  CurlTransport() { idle_.push_back(newHandle()); }
  ~CurlTransport() override {
    for (CURL* handle : idle_) curlLibrary().easy_cleanup(handle);
  }
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  void setTimeout(std::chrono::milliseconds limit) override { timeout_ = limit; }

  HttpResponse send(const HttpRequest& request) override {
    Lease lease(*this);
    return sendWith(lease.handle, request, nullptr);
  }

  HttpResponse sendWithLateHeaders(const HttpRequest& request, const LateHeaders& late) override {
    Lease lease(*this);
    return sendWith(lease.handle, request, &late);
  }

 private:
  // A libcurl handle serves one transfer at a time; requests sent at the same time (the
  // repository scan of completion) each borrow their own, and a returned one is reused.
  struct Lease {
    explicit Lease(CurlTransport& owner) : owner(owner), handle(owner.borrow()) {}
    ~Lease() { owner.giveBack(handle); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    CurlTransport& owner;
    CURL* handle;
  };

  static CURL* newHandle() {
    CURL* handle = curlLibrary().easy_init();
    if (handle == nullptr) throw base::Error("initialising libcurl failed");
    return handle;
  }

  CURL* borrow() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (!idle_.empty()) {
        CURL* handle = idle_.back();
        idle_.pop_back();
        return handle;
      }
    }
    return newHandle();
  }

  void giveBack(CURL* handle) {
    std::lock_guard<std::mutex> guard(lock_);
    idle_.push_back(handle);
  }

  HttpResponse sendWith(CURL* handle, const HttpRequest& request, const LateHeaders* lateHeaders) {
    // Resetting keeps the live connections, DNS and TLS session caches of the handle.
    curlLibrary().easy_reset(handle);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HttpResponse response;
    HeaderSink sink{&response};

    std::unique_ptr<CURLU, UrlDeleter> url(parseUrl(request.url));
    std::unique_ptr<curl_slist, SlistDeleter> headers(headerList(request));

    set(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    set(handle, CURLOPT_CURLU, url.get());
    set(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    set(handle, CURLOPT_NOSIGNAL, 1L);
    set(handle, CURLOPT_FOLLOWLOCATION, 0L);
    set(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    set(handle, CURLOPT_ACCEPT_ENCODING, "");
    set(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    set(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    setTrustStore(handle, processTrustStore());
    set(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(handle, CURLOPT_USERAGENT, userAgent_.c_str());
    if (timeout_.count() > 0) set(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
    setMethod(handle, request);
    set(handle, CURLOPT_HTTPHEADER, headers.get());
    set(handle, CURLOPT_HEADERFUNCTION, onHeader);
    set(handle, CURLOPT_HEADERDATA, &sink);
    Streams streams{request, response, 0, nullptr};
    set(handle, CURLOPT_WRITEFUNCTION, onBody);
    set(handle, CURLOPT_WRITEDATA, &streams);
    if (request.source) {
      set(handle, CURLOPT_READFUNCTION, onRead);
      set(handle, CURLOPT_READDATA, &streams);
      set(handle, CURLOPT_SEEKFUNCTION, onSeek);
      set(handle, CURLOPT_SEEKDATA, &streams);
    }
    if (request.progress) {
      set(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
      set(handle, CURLOPT_XFERINFODATA, &streams);
      set(handle, CURLOPT_NOPROGRESS, 0L);
    }
    LateHeaderHook late{lateHeaders, headers.get(), nullptr};
    if (lateHeaders != nullptr) sendLateHeadersWhenConnected(handle, late);

    CURLcode code = curlLibrary().easy_perform(handle);
    if (late.failure) std::rethrow_exception(late.failure);
    if (streams.failure) std::rethrow_exception(streams.failure);
    if (code != CURLE_OK) {
      if (!sink.statusSeen && isConnectFailure(code)) {
        throw base::Error(connectingTo(request.url) + ": " + curlLibrary().easy_strerror(code));
      }
      std::string message = errorBuffer[0] != '\0' ? std::string(errorBuffer) : curlLibrary().easy_strerror(code);
      if (!sink.statusSeen) throw base::Error(message);
      response.bodyError = message;
    }
    long status = 0;
    if (curlLibrary().easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status != 0) {
      response.status = static_cast<int>(status);
    }
    return response;
  }

  static void setTrustStore(CURL* handle, const TrustStore& trust) {
    // An empty file name switches libcurl's default bundle off.
    if (trust.caFile) set(handle, CURLOPT_CAINFO, trust.caFile->empty() ? nullptr : trust.caFile->c_str());
    if (trust.caPath) set(handle, CURLOPT_CAPATH, trust.caPath->c_str());
  }

  /// Connects first and adds the late headers in between; a libcurl without that hook (before
  /// 7.80) gets them before connecting.
  static void sendLateHeadersWhenConnected(CURL* handle, LateHeaderHook& late) {
    using Callback = int (*)(void*, char*, char*, int, int);
    const Callback callback = &LateHeaderHook::beforeSending;
    if (curlLibrary().easy_setopt(handle, CURLOPT_PREREQFUNCTION, callback) == CURLE_OK) {
      set(handle, CURLOPT_PREREQDATA, &late);
      return;
    }
    if (LateHeaderHook::beforeSending(&late, nullptr, nullptr, 0, 0) != CURL_PREREQFUNC_OK) {
      std::rethrow_exception(late.failure);
    }
  }

  template <typename Value>
  static void set(CURL* handle, CURLoption option, Value value) {
    curlLibrary().easy_setopt(handle, option, value);
  }

  /// Parses without guessing a scheme, so a relative address fails here instead of going out
  /// as plain http.
  static CURLU* parseUrl(const std::string& text) {
    CURLU* url = curlLibrary().url();
    if (url == nullptr) throw base::Error(curlLibrary().easy_strerror(CURLE_OUT_OF_MEMORY));
    CURLUcode code = curlLibrary().url_set(url, CURLUPART_URL, text.c_str(), 0);
    if (code != CURLUE_OK) {
      curlLibrary().url_cleanup(url);
      throw base::Error(std::string(curlLibrary().easy_strerror(CURLE_URL_MALFORMAT)) + ": " +
                        curlLibrary().url_strerror(code));
    }
    return url;
  }

  static curl_slist* headerList(const HttpRequest& request) {
    curl_slist* list = nullptr;
    bool hasContentType = false;
    auto append = [&list](const std::string& line) {
      curl_slist* next = curlLibrary().slist_append(list, line.c_str());
      if (next == nullptr) {
        curlLibrary().slist_free_all(list);
        throw base::Error(curlLibrary().easy_strerror(CURLE_OUT_OF_MEMORY));
      }
      list = next;
    };
    for (const auto& [name, value] : request.headers) {
      // "Name:" alone would delete a header in libcurl; "Name;" sends it empty.
      append(value.empty() ? name + ";" : name + ": " + value);
      if (isContentType(name)) hasContentType = true;
    }
    // No "Expect: 100-continue" round trip before a larger body.
    append("Expect:");
    // libcurl would label a body form-encoded when the caller named no type.
    if (!hasContentType) append("Content-Type:");
    return list;
  }

  void setMethod(CURL* handle, const HttpRequest& request) {
    const std::string& method = request.method;
    if (method == "HEAD") {
      set(handle, CURLOPT_NOBODY, 1L);
      return;
    }
    bool sendsBody = request.body.has_value() || request.source.has_value() || method == "POST" ||
                     method == "PUT" || method == "PATCH";
    if (request.source) {
      // Read through onRead as it goes out, with its length announced up front.
      set(handle, CURLOPT_POST, 1L);
      set(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.source->size));
    } else if (sendsBody) {
      // An empty body still goes out with "Content-Length: 0", as servers expect for these methods.
      const std::string& body = request.body ? *request.body : emptyBody_;
      set(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      set(handle, CURLOPT_POSTFIELDS, body.c_str());
    } else {
      set(handle, CURLOPT_HTTPGET, 1L);
    }
    const char* implied = sendsBody ? "POST" : "GET";
    if (method != implied) set(handle, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  std::mutex lock_;
  std::vector<CURL*> idle_;
  std::chrono::milliseconds timeout_{0};
  const std::string emptyBody_;
  const std::string userAgent_ =
      base::buildVersion().empty() ? std::string("vorl") : "vorl/" + std::string(base::buildVersion());
};

}  // namespace

std::unique_ptr<Transport> newCurlTransport() { return std::make_unique<CurlTransport>(); }

std::future<void> loadCurlInBackground() {
  return std::async(std::launch::async, [] {
    try {
      curlLibrary();
      processTrustStore();
    } catch (const std::exception&) {
      // reported by the first transport, which loads it again
    }
  });
}

}  // namespace vorl::api
