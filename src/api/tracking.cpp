#include "api/tracking.h"

#include "api/issues.h"
#include "base/url.h"

namespace vorl::api {

Request listIssueReactions(const Client& client, std::string_view number) {
  return {"GET", issuePath(client, number, "/reactions"), std::nullopt};
}

Request addIssueReaction(const Client& client, std::string_view number, const std::string& content) {
  return {"POST", issuePath(client, number, "/reactions"), nlohmann::json{{"content", content}}};
}

Request removeIssueReaction(const Client& client, std::string_view number, const std::string& content) {
  return {"DELETE", issuePath(client, number, "/reactions"), nlohmann::json{{"content", content}}};
}

Request startStopwatch(const Client& client, std::string_view number) {
  return {"POST", issuePath(client, number, "/stopwatch/start"), std::nullopt};
}

Request stopStopwatch(const Client& client, std::string_view number) {
  return {"POST", issuePath(client, number, "/stopwatch/stop"), std::nullopt};
}

Request cancelStopwatch(const Client& client, std::string_view number) {
  return {"DELETE", issuePath(client, number, "/stopwatch/delete"), std::nullopt};
}

Request listStopwatches() { return {"GET", "user/stopwatches", std::nullopt}; }

Request addTrackedTime(const Client& client, std::string_view number, int64_t seconds) {
  return {"POST", issuePath(client, number, "/times"), nlohmann::json{{"time", seconds}}};
}

Request listIssueTrackedTimes(const Client& client, std::string_view number) {
  return {"GET", issuePath(client, number, "/times"), std::nullopt};
}

Request listMyTrackedTimes() { return {"GET", "user/times", std::nullopt}; }

Request deleteTrackedTime(const Client& client, std::string_view number, std::string_view id) {
  return {"DELETE", issuePath(client, number, "/times/" + base::pathEscape(id)), std::nullopt};
}

}  // namespace vorl::api
