/*
 * Builds the requests for read-only endpoints and compares them with the method and path expected,
 * sending nothing. Each table row pairs a finished Request with its expected text, and one loop
 * checks them all. Paths are relative to the API address and include the query, so escaping and
 * parameter order are checked too.
 */
#include "api/endpoints.h"

#include <gtest/gtest.h>

#include "fake_transport.h"

namespace vorl::api {
namespace {

TEST(Endpoints, MethodsAndPaths) {
  vorl::testing::FakeTransport fake;
  const Client c{"https://forge.example/api/v1", "t", "team", "tool", fake.transport()};
  // Positional order is state, limit, labels, assignee, since, milestone, sort, page. Here bob is
  // expected under both assigned_by and assignee, and milestone 1 under both milestone and
  // milestones. Limit 0 is still written, whereas the listing with empty strings and milestone 0
  // omits those filters.
  IssueQuery all{"all", 0, "bug", "bob", "2024-01-01T00:00:00Z", 1, "recentupdate", 1};
  const struct {
    Request request;
    std::string method, path;
  } cases[] = {
      {getIssue(c, "7"), "GET", "repos/team/tool/issues/7"},
      {getIssue(c, "007"), "GET", "repos/team/tool/issues/007"},  // numbers go in as typed
      // whatever reaches here stays one path segment
      {getIssue(c, "../.."), "GET", "repos/team/tool/issues/..%2F.."},
      {getPull(c, "4"), "GET", "repos/team/tool/pulls/4"},
      {listIssues(c, {"open", 20, "", "", "", 0, "latest", 1}), "GET",
       "repos/team/tool/issues?limit=20&page=1&sort=latest&state=open&type=issues"},
      {listIssues(c, all), "GET",
       "repos/team/tool/issues?assigned_by=bob&assignee=bob&labels=bug&limit=0&milestone=1&milestones=1"
       "&page=1&since=2024-01-01T00%3A00%3A00Z&sort=recentupdate&state=all&type=issues"},
      {listPulls(c, "open", 20, 2), "GET", "repos/team/tool/pulls?limit=20&page=2&state=open"},
      {listLabels(c), "GET", "repos/team/tool/labels?limit=50"},
      {listMilestones(c, "all", 50), "GET", "repos/team/tool/milestones?state=all&limit=50"},
      {getMilestone(c, 9), "GET", "repos/team/tool/milestones/9"},
      {searchIssues({}), "GET", "repos/issues/search?"},
      {searchIssues({{"type", "pulls"}, {"state", "open"}, {"owner", "a b"}}), "GET",
       "repos/issues/search?owner=a+b&state=open&type=pulls"},
      {currentUser(), "GET", "user"},
      {serverVersion(), "GET", "version"},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(t.request.method + " " + t.request.path, t.method + " " + t.path);
    // The body must be absent, not merely empty.
    EXPECT_FALSE(t.request.body.has_value()) << t.path;
  }
}

}  // namespace
}  // namespace vorl::api
