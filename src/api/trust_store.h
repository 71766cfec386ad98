#pragma once
// Where TLS peers are verified from. libcurl's default is the system's CA bundle file, which
// OpenSSL parses whole (every root) on each run; the system's hashed CA directory holds the same
// roots, and from it OpenSSL reads only the issuer a chain needs.
#include <optional>
#include <string>

namespace vorl::api {

/// The trust settings handed to libcurl; an unset member keeps libcurl's default.
struct TrustStore {
  /// CURLOPT_CAINFO: a bundle file, or "" to switch the default bundle off.
  std::optional<std::string> caFile;
  /// CURLOPT_CAPATH: hashed directories, ':' between them as OpenSSL reads them.
  std::optional<std::string> caPath;
};

/// What the environment asks for, and what the system offers.
struct TrustInputs {
  std::string certFile;   ///< SSL_CERT_FILE, empty when unset
  std::string certDir;    ///< the variable that overrides OpenSSL's directory (SSL_CERT_DIR)
  std::string systemDir;  ///< OpenSSL's default certificate directory; empty when unknown
  bool systemDirHashed = false;
};

/// With SSL_CERT_FILE: that file, and SSL_CERT_DIR beside it, as always. Otherwise, when the
/// system's directory holds hash links: the bundle off and the directory on (SSL_CERT_DIR
/// searched first), which is the same set of roots. Otherwise libcurl's default bundle, and
/// SSL_CERT_DIR beside it.
TrustStore chooseTrustStore(const TrustInputs& inputs);

/// Whether `dir` holds at least one certificate hash link ("5ad8a5d6.0"), as update-ca-certificates
/// and `openssl rehash` make them.
bool holdsHashLinks(const std::string& dir);

/// The trust settings of this process, decided once: from the environment and, when the loaded
/// libcurl verifies with OpenSSL, OpenSSL's own default directory.
const TrustStore& processTrustStore();

}  // namespace vorl::api
