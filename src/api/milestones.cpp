#include "api/milestones.h"

#include <string>

#include "base/url.h"

namespace vorl::api {
namespace {

std::string milestonePath(const Client& client, int64_t id) {
  return client.repoPath("/milestones/" + std::to_string(id));
}

}  // namespace

Request listMilestones(const Client& client, std::string_view state, int64_t limit, int64_t page) {
  // The first page is asked for without a page number.
  const std::string pageQuery = page > 1 ? "&page=" + std::to_string(page) : "";
  return {"GET",
          client.repoPath("/milestones?state=" + base::queryEscape(state) + "&limit=" + std::to_string(limit) +
                          pageQuery),
          std::nullopt};
}

Request getMilestone(const Client& client, int64_t id) { return {"GET", milestonePath(client, id), std::nullopt}; }

Request createMilestone(const Client& client, nlohmann::json fields) {
  return {"POST", client.repoPath("/milestones"), std::move(fields)};
}

Request editMilestone(const Client& client, int64_t id, const nlohmann::json& changes) {
  return {"PATCH", milestonePath(client, id), changes};
}

Request deleteMilestone(const Client& client, int64_t id) {
  return {"DELETE", milestonePath(client, id), std::nullopt};
}

}  // namespace vorl::api
