#pragma once
// The requests of issue reactions, stopwatches and tracked time. Issue numbers and entry ids
// arrive checked and are escaped as path segments.
#include <cstdint>
#include <string>
#include <string_view>

#include "api/client.h"
#include "api/repo_ref.h"

namespace vorl::api {

/// GET the reactions on issue `number`.
Request listIssueReactions(const RepoRef& repo, std::string_view number);
/// POST reaction `content` on issue `number`.
Request addIssueReaction(const RepoRef& repo, std::string_view number, const std::string& content);
/// DELETE reaction `content` from issue `number`; the name travels in the body.
Request removeIssueReaction(const RepoRef& repo, std::string_view number, const std::string& content);

/// POST: start the stopwatch of issue `number`.
Request startStopwatch(const RepoRef& repo, std::string_view number);
/// POST: stop it, turning the time into a tracked-time entry.
Request stopStopwatch(const RepoRef& repo, std::string_view number);
/// DELETE: cancel it without tracking anything.
Request cancelStopwatch(const RepoRef& repo, std::string_view number);
/// GET the running stopwatches of the token's user.
Request listStopwatches();

/// POST `seconds` of tracked time on issue `number`.
Request addTrackedTime(const RepoRef& repo, std::string_view number, int64_t seconds);
/// GET the tracked-time entries of issue `number`.
Request listIssueTrackedTimes(const RepoRef& repo, std::string_view number);
/// GET the token's user's tracked-time entries across the server.
Request listMyTrackedTimes();
/// DELETE tracked-time entry `id` of issue `number`.
Request deleteTrackedTime(const RepoRef& repo, std::string_view number, std::string_view id);

}  // namespace vorl::api
