// The HEAD probe of a forge's API root that finds where a moved server lives now. It is the one
// piece of repo/ that speaks HTTP, and so the one reason repo/ uses api/'s transport.
#include <chrono>
#include <optional>

#include "api/curl_transport.h"
#include "base/url.h"
#include "repo/repo.h"

namespace vorl::repo {

std::string Info::resolveRedirectHost() const {
  try {
    auto transport = api::newCurlTransport();
    transport->setTimeout(std::chrono::seconds(5));
    const api::HttpResponse resp = transport->send(api::HttpRequest{"HEAD", apiURL(), {}, std::nullopt});
    if (resp.status < 300 || resp.status > 399) return Host;
    const base::Url location = base::parseUrl(resp.header("Location"));
    const std::string host = location.hostname();
    return host.empty() ? Host : host;
  } catch (const std::exception&) {
    return Host;  // unreachable or unparsable: no redirect to follow
  }
}

}  // namespace vorl::repo
