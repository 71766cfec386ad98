/*
 * Checks the helpers that turn a typed endpoint into a request path: filling in the repository
 * placeholders, refusing unusable endpoints, and adding or reading query parameters. They are
 * tested as plain string functions, with no client or transport.
 */
#include "api/passthrough.h"

#include <gtest/gtest.h>

#include "error_of.h"

namespace vorl::api {
namespace {

TEST(EndpointPath, FillsTheRepositoryAndDropsTheLeadingSlash) {
  const struct {
    std::string endpoint, owner, repo, want;
  } cases[] = {
      {"repos/{owner}/{repo}/issues", "team", "tool", "repos/team/tool/issues"},
      {"/repos/{owner}/{repo}", "team", "tool", "repos/team/tool"},
      {"users/{owner}/repos?q={repo}", "a b", "x/y", "users/a%20b/repos?q=x%2Fy"},
      {"repos/{owner}/{owner}", "o", "", "repos/o/o"},
      {"version", "", "", "version"},
  };
  // Filled-in values are escaped, so x/y becomes x%2Fy and cannot add a path segment. A value
  // whose placeholder is absent may be empty.
  for (const auto& c : cases) EXPECT_EQ(endpointPath(c.endpoint, c.owner, c.repo), c.want) << c.endpoint;
  EXPECT_TRUE(usesRepository("repos/{owner}/x"));
  EXPECT_TRUE(usesRepository("x/{repo}"));
  // A placeholder must match up to its closing brace, so {owners} does not count as {owner}.
  EXPECT_FALSE(usesRepository("user/{owners}"));
}

TEST(EndpointPath, RefusesUrlsAndEmptyPaths) {
  EXPECT_EQ(errorOf([] { endpointPath("https://h/api/v1/user", "", ""); }),
            "the endpoint is a path below /api/v1, not a URL: https://h/api/v1/user");
  EXPECT_EQ(errorOf([] { endpointPath("/", "", ""); }), "empty endpoint: give a path below /api/v1");
  EXPECT_EQ(errorOf([] { endpointPath("//h/x", "", ""); }), "empty endpoint: give a path below /api/v1");
}

TEST(Query, AppendsEscapedParametersAndReplacesThePage) {
  EXPECT_EQ(withQuery("user/repos", {{"q", "a b&c"}, {"x", "1"}}), "user/repos?q=a+b%26c&x=1");
  EXPECT_EQ(withQuery("issues?state=all", {{"limit", "2"}}), "issues?state=all&limit=2");
  EXPECT_EQ(withQuery("issues", {}), "issues");
  // The old page parameter is dropped and the new one appended at the end. Names are compared
  // whole, which is why pages=1 survives.
  EXPECT_EQ(pagePath("issues?page=4&limit=2&pages=1", 2), "issues?limit=2&pages=1&page=2");
  EXPECT_EQ(pagePath("issues", 1), "issues?page=1");
  EXPECT_EQ(pageLimit("issues?state=all&limit=25"), 25);
  // Limit 0 reads the same as no limit given.
  EXPECT_EQ(pageLimit("issues?limit=0"), std::nullopt);
  EXPECT_EQ(pageLimit("issues?limits=3"), std::nullopt);
}

}  // namespace
}  // namespace vorl::api
