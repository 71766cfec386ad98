#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests of the real transport: it answers each
// request with the next scripted raw reply and records the raw requests and connections.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vorl::testing {

class LoopbackServer {
 public:
  /// One scripted answer: the raw bytes to write, and whether to close the connection after.
  struct Reply {
    std::string raw;
    bool close = false;
  };

  explicit LoopbackServer(std::vector<Reply> replies) : replies_(std::move(replies)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 4);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  ~LoopbackServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }

  /// "http://127.0.0.1:PORT" + `path`.
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  /// The raw requests received (head and body), in order.
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  /// Number of connections accepted.
  int connections() const { return connections_; }

 private:
  /// Waits up to five seconds for `fd` to become readable.
  bool readable(int fd) const {
    for (int waited = 0; waited < 5000 && !stop_; waited += 50) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) return true;
    }
    return false;
  }

  /// Reads one request from `fd`; empty when the peer closed or went silent.
  std::string readRequest(int fd, std::string& pending) {
    char buf[4096];
    auto fill = [&]() {
      if (!readable(fd)) return false;
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) return false;
      pending.append(buf, static_cast<size_t>(n));
      return true;
    };
    size_t headEnd;
    while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
      if (!fill()) return {};
    }
    std::string head = pending.substr(0, headEnd + 4);
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    size_t length = 0;
    if (size_t at = lower.find("\r\ncontent-length:"); at != std::string::npos) {
      length = std::strtoul(head.c_str() + at + 17, nullptr, 10);
    }
    while (pending.size() < head.size() + length) {
      if (!fill()) return {};
    }
    std::string request = pending.substr(0, head.size() + length);
    pending.erase(0, request.size());
    return request;
  }

  void serve() {
    int conn = -1;
    std::string pending;
    for (const Reply& reply : replies_) {
      std::string request;
      while (request.empty()) {
        if (conn < 0) {
          if (!readable(listener_)) return;
          conn = ::accept(listener_, nullptr, nullptr);
          ++connections_;
          pending.clear();
        }
        request = readRequest(conn, pending);
        if (request.empty()) {
          ::close(conn);
          conn = -1;
          if (stop_) return;
        }
      }
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
      }
      (void)!::write(conn, reply.raw.data(), reply.raw.size());
      if (reply.close) {
        ::close(conn);
        conn = -1;
      }
    }
    // Keep the last connection open until the test ends, as a keep-alive server would.
    while (conn >= 0 && !stop_) {
      pollfd p{conn, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) {
        char c;
        if (::read(conn, &c, 1) <= 0) break;
      }
    }
    if (conn >= 0) ::close(conn);
  }

  std::vector<Reply> replies_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
};

}  // namespace vorl::testing
