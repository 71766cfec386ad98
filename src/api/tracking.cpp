/*
 * Builds the requests for issue reactions, stopwatches and tracked time. Those about one issue get
 * their path from issuePath, which takes the repository, the issue number and the ending. The two
 * listings for the token's user name no repository and use fixed paths.
 */
#include "api/tracking.h"

#include "api/issues.h"
#include "api/path_segment.h"
#include "base/url.h"

namespace vorl::api {

Request listIssueReactions(const RepoRef& repo, std::string_view number) {
  return {"GET", issuePath(repo, number, "/reactions"), std::nullopt};
}

Request addIssueReaction(const RepoRef& repo, std::string_view number, const std::string& content) {
  return {"POST", issuePath(repo, number, "/reactions"), nlohmann::json{{"content", content}}};
}

// Path and body match those of adding a reaction; only the method tells the two apart, so the
// content must be sent here too.
Request removeIssueReaction(const RepoRef& repo, std::string_view number, const std::string& content) {
  return {"DELETE", issuePath(repo, number, "/reactions"), nlohmann::json{{"content", content}}};
}

Request startStopwatch(const RepoRef& repo, std::string_view number) {
  return {"POST", issuePath(repo, number, "/stopwatch/start"), std::nullopt};
}

Request stopStopwatch(const RepoRef& repo, std::string_view number) {
  return {"POST", issuePath(repo, number, "/stopwatch/stop"), std::nullopt};
}

Request cancelStopwatch(const RepoRef& repo, std::string_view number) {
  return {"DELETE", issuePath(repo, number, "/stopwatch/delete"), std::nullopt};
}

Request listStopwatches() { return {"GET", "user/stopwatches", std::nullopt}; }

// The seconds travel as a JSON number: 90 is sent as {"time": 90}.
Request addTrackedTime(const RepoRef& repo, std::string_view number, int64_t seconds) {
  return {"POST", issuePath(repo, number, "/times"), nlohmann::json{{"time", seconds}}};
}

Request listIssueTrackedTimes(const RepoRef& repo, std::string_view number) {
  return {"GET", issuePath(repo, number, "/times"), std::nullopt};
}

Request listMyTrackedTimes() { return {"GET", "user/times", std::nullopt}; }

// The entry id is escaped here, before it becomes part of the ending given to issuePath.
Request deleteTrackedTime(const RepoRef& repo, std::string_view number, std::string_view id) {
  return {"DELETE", issuePath(repo, number, "/times/" + segment("tracked time", id)), std::nullopt};
}

}  // namespace vorl::api
