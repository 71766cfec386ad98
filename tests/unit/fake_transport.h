#pragma once
// A scripted transport for unit tests: expected requests with canned answers, every request
// recorded, and a test failure for unexpected requests and for expectations never used.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/transport.h"
#include "base/error.h"

namespace vorl::testing {

/// Owns the script and the record; hand `transport()` to the code under test and keep this
/// object alive longer than it.
class FakeTransport {
 public:
  /// One expected request and what it gets back.
  class Expectation {
   public:
    Expectation(std::string method, std::string url) : method_(std::move(method)), url_(std::move(url)) {}

    /// Answers with `status`, `body` and `headers` (reason phrase left to the standard one).
    Expectation& reply(int status, std::string body = "", api::HeaderList headers = {}) {
      response_.status = status;
      response_.body = std::move(body);
      response_.headers = std::move(headers);
      return *this;
    }
    /// Answers with a status line and then fails while reading the body.
    Expectation& failBody(std::string message) {
      response_.bodyError = std::move(message);
      return *this;
    }
    /// Fails the whole exchange as the transport would, with `message`.
    Expectation& fail(std::string message) {
      error_ = std::move(message);
      return *this;
    }
    /// The request must carry exactly this body.
    Expectation& body(std::string expected) {
      body_ = std::optional<std::string>(std::move(expected));
      return *this;
    }
    /// The request must carry no body.
    Expectation& noBody() {
      body_ = std::optional<std::string>();
      return *this;
    }

   private:
    friend class FakeTransport;
    std::string method_, url_;
    api::HttpResponse response_{200, "", {}, "", std::nullopt, ""};
    std::optional<std::string> error_;
    std::optional<std::optional<std::string>> body_;  // unset: not checked
    bool used_ = false;
  };

  FakeTransport() = default;
  FakeTransport(const FakeTransport&) = delete;
  FakeTransport& operator=(const FakeTransport&) = delete;
  ~FakeTransport() { verify(); }

  /// Adds an expectation; the first unused one matching method and URL answers a request.
  Expectation& expect(std::string method, std::string url) {
    return script_.emplace_back(std::move(method), std::move(url));
  }

  /// A transport that sends into this script.
  std::unique_ptr<api::Transport> transport() { return std::make_unique<Endpoint>(*this); }

  /// Every request received, in order.
  const std::vector<api::HttpRequest>& requests() const { return requests_; }
  /// The last limit set through the transport, if any.
  std::optional<std::chrono::milliseconds> timeout() const { return timeout_; }

  /// Fails the test for every expectation that no request used (once).
  void verify() {
    for (auto& e : script_) {
      if (!e.used_) ADD_FAILURE() << "expected request never sent: " << e.method_ << ' ' << e.url_;
      e.used_ = true;
    }
  }

 private:
  class Endpoint : public api::Transport {
   public:
    explicit Endpoint(FakeTransport& owner) : owner_(owner) {}
    api::HttpResponse send(const api::HttpRequest& request) override { return owner_.answer(request); }
    void setTimeout(std::chrono::milliseconds limit) override { owner_.timeout_ = limit; }

   private:
    FakeTransport& owner_;
  };

  // Requests may arrive from several threads at once.
  api::HttpResponse answer(const api::HttpRequest& request) {
    std::lock_guard<std::mutex> guard(lock_);
    requests_.push_back(request);
    for (auto& e : script_) {
      if (e.used_ || e.method_ != request.method || e.url_ != request.url) continue;
      e.used_ = true;
      if (e.body_ && *e.body_ != request.body) {
        ADD_FAILURE() << "body of " << request.method << ' ' << request.url << ": got "
                      << request.body.value_or("(none)") << ", want " << e.body_->value_or("(none)");
      }
      if (e.error_) throw base::Error(*e.error_);
      return e.response_;
    }
    ADD_FAILURE() << "unexpected request: " << request.method << ' ' << request.url;
    throw base::Error("unexpected request: " + request.method + " " + request.url);
  }

  std::mutex lock_;
  std::deque<Expectation> script_;
  std::vector<api::HttpRequest> requests_;
  std::optional<std::chrono::milliseconds> timeout_;
};

/// The message of the base::Error that `f` throws, or "(no error)".
template <typename F>
std::string errorOf(F&& f) {
  try {
    f();
  } catch (const base::Error& e) {
    return e.what();
  }
  return "(no error)";
}

/// Value of the first header `name` of `request` (exact spelling), or nullopt.
inline std::optional<std::string> headerOf(const api::HttpRequest& request, const std::string& name) {
  for (const auto& [key, value] : request.headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

}  // namespace vorl::testing
