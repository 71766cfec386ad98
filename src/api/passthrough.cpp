/*
 * Rewrites endpoint paths as plain strings: endpointPath() turns what was typed into a path below
 * the API root, and the others read or change its query. Query edits take the path apart with
 * splitQuery() and put it back with joinQuery(), so parameters already there keep their order and
 * spelling, while those added by withQuery() are escaped.
 */
#include "api/passthrough.h"

#include "api/path_segment.h"
#include "base/error.h"
#include "base/integer.h"
#include "base/url.h"

namespace vorl::api {
namespace {

/// `path` split at its "?": the path proper and the query's "&"-separated parameters.
std::pair<std::string, std::vector<std::string>> splitQuery(const std::string& path) {
  const auto mark = path.find('?');
  if (mark == std::string::npos) return {path, {}};
  std::vector<std::string> params;
  // Empty parameters are dropped: "a?x=1&&y=2" gives x=1 and y=2, and "a?" gives none, so
  // joinQuery() leaves out the "?" as well.
  std::size_t start = mark + 1;
  while (start <= path.size()) {
    const auto end = std::min(path.find('&', start), path.size());
    if (end > start) params.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return {path.substr(0, mark), params};
}

std::string joinQuery(const std::string& base, const std::vector<std::string>& params) {
  std::string path = base;
  for (std::size_t i = 0; i < params.size(); ++i) path += (i == 0 ? "?" : "&") + params[i];
  return path;
}

void replaceAll(std::string& text, std::string_view what, const std::string& with) {
  // The search goes on behind the inserted text, so a replacement that contains the placeholder
  // itself cannot loop forever.
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

}  // namespace

bool usesRepository(std::string_view endpoint) {
  return endpoint.find("{owner}") != std::string_view::npos || endpoint.find("{repo}") != std::string_view::npos;
}

std::string endpointPath(std::string_view endpoint, const std::string& owner, const std::string& repo) {
  if (endpoint.find("://") != std::string_view::npos) {
    throw base::Error("the endpoint is a path below /api/v1, not a URL: " + std::string(endpoint));
  }
  if (endpoint.starts_with("/")) endpoint.remove_prefix(1);
  if (endpoint.empty() || endpoint.starts_with("/")) throw base::Error("empty endpoint: give a path below /api/v1");
  std::string path(endpoint);
  // The placeholders come from the repository's remote, never from what was typed here.
  if (path.find("{owner}") != std::string::npos) replaceAll(path, "{owner}", segment("owner", owner));
  // segment() runs just for a placeholder that occurs, so an endpoint without one works with empty
  // names.
  if (path.find("{repo}") != std::string::npos) replaceAll(path, "{repo}", segment("repository name", repo));
  return path;
}

std::string withQuery(const std::string& path, const std::vector<std::pair<std::string, std::string>>& params) {
  auto [base, query] = splitQuery(path);
  for (const auto& [key, value] : params) query.push_back(base::queryEscape(key) + "=" + base::queryEscape(value));
  return joinQuery(base, query);
}

std::optional<int64_t> pageLimit(const std::string& path) {
  for (const auto& param : splitQuery(path).second) {
    if (!param.starts_with("limit=")) continue;
    // A limit that does not parse or is below 1 is passed over for a later one: "limit=0&limit=20"
    // gives 20.
    if (const auto limit = base::parseInt64(param.substr(6)); limit && *limit > 0) return limit;
  }
  return std::nullopt;
}

std::string pagePath(const std::string& path, int64_t page) {
  auto [base, query] = splitQuery(path);
  // Repeated page parameters and one without a value go too; the new one comes last.
  std::erase_if(query, [](const std::string& param) { return param == "page" || param.starts_with("page="); });
  query.push_back("page=" + std::to_string(page));
  return joinQuery(base, query);
}

}  // namespace vorl::api
