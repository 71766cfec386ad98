#pragma once
// Requests to any endpoint of the API, as `vorl api` sends them: the endpoint's path with the
// repository filled in, a query of fields, and the page parameters of a paginated listing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorl::api {

/// Whether `endpoint` names the current repository through "{owner}" or "{repo}".
bool usesRepository(std::string_view endpoint);

/// `endpoint` as a path below the API root: without a leading "/", "{owner}" and "{repo}"
/// replaced by the escaped names; throws base::Error for a full URL or an empty path.
std::string endpointPath(std::string_view endpoint, const std::string& owner, const std::string& repo);

/// `path` with `params` (in their order, escaped) appended to its query.
std::string withQuery(const std::string& path, const std::vector<std::pair<std::string, std::string>>& params);

/// The value of the query parameter "limit" of `path` when it is a positive number.
std::optional<int64_t> pageLimit(const std::string& path);

/// `path` asking for page `page`: an existing "page" parameter is replaced.
std::string pagePath(const std::string& path, int64_t page);

}  // namespace vorl::api
