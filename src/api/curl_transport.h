#pragma once
// The product's transport: libcurl, one connection-reusing handle per transport.
#include <future>
#include <memory>

#include "api/transport.h"

namespace vorl::api {

/// A transport over libcurl: TLS verified against the system roots (and SSL_CERT_FILE /
/// SSL_CERT_DIR), proxies from the environment, gzip accepted, redirects never followed.
std::unique_ptr<Transport> newCurlTransport();

/// Starts loading libcurl on another thread, for a caller about to wait on something else (git)
/// before its first request; the future is ready when loading has ended. A failure is left for
/// the first transport to report.
std::future<void> loadCurlInBackground();

}  // namespace vorl::api
