#pragma once
// The product's transport: libcurl, one connection-reusing handle per transport.
#include <memory>

#include "api/transport.h"

namespace vorl::api {

/// A transport over libcurl: TLS verified against the system roots (and SSL_CERT_FILE /
/// SSL_CERT_DIR), proxies from the environment, gzip accepted, redirects never followed.
std::unique_ptr<Transport> newCurlTransport();

}  // namespace vorl::api
