/*
 * Checks how a milestone argument is looked up through the API client, and how a calendar date
 * becomes a due timestamp. Each lookup test first registers the request it expects and the reply
 * on a fake transport, then makes the call. A numeric argument leads to one request by id; other
 * text leads to a listing that is searched by title.
 */
#include "cli/milestone/milestone.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "fake_transport.h"

namespace vorl::cli {
namespace {

using testing::errorOf;
using testing::FakeTransport;

const std::string kRepo = "https://forge.example/api/v1/repos/team/tool";
const api::RepoRef kTool{"team", "tool"};
// The lookup must request this exact address, which asks for closed milestones as well as open
// ones.
const std::string kAll = kRepo + "/milestones?state=all&limit=50";
// Two entries share the title "v1.0", so their order decides which is found, and one is titled "3"
// like a number.
const std::string kList =
    R"([{"id":1,"title":"v1.0","state":"open"},{"id":3,"title":"3","state":"closed"},)"
    R"({"id":4,"title":"v1.0","state":"closed"}])";

class ResolveMilestoneTest : public ::testing::Test {
 protected:
  // Must stay declared before `client`, whose initializer calls fake.transport(): members are
  // constructed in declaration order.
  FakeTransport fake;
  api::Client client{"https://forge.example/api/v1", "t", fake.transport()};
};

TEST_F(ResolveMilestoneTest, NumberIsFetchedById) {
  // A milestone titled "3" exists, but a number always means an id.
  fake.expect("GET", kRepo + "/milestones/3").reply(200, R"({"id":3,"title":"v0.9","state":"closed"})");
  const api::Milestone m = resolveMilestoneObj(client, kTool, "3");
  EXPECT_EQ(m.ID, 3);
  EXPECT_EQ(m.Title, "v0.9");
}

// The sign is accepted as part of the number and dropped from the request path.
TEST_F(ResolveMilestoneTest, SignedNumberIsAnId) {
  fake.expect("GET", kRepo + "/milestones/5").reply(200, R"({"id":5,"title":"x"})");
  EXPECT_EQ(resolveMilestoneObj(client, kTool, "+5").ID, 5);
}

// A 404 does not lead to a search by title; the server's message reaches the caller.
TEST_F(ResolveMilestoneTest, UnknownIdKeepsTheServerError) {
  fake.expect("GET", kRepo + "/milestones/99").reply(404, R"({"message":"milestone does not exist"})");
  EXPECT_EQ(errorOf([&] { resolveMilestoneObj(client, kTool, "99"); }), "404 Not Found: milestone does not exist");
}

// Ids 1 and 4 both match, and the first in the list wins without an ambiguity error.
TEST_F(ResolveMilestoneTest, TitleIsTheFirstExactMatchAmongAllStates) {
  fake.expect("GET", kAll).reply(200, kList);
  EXPECT_EQ(resolveMilestoneObj(client, kTool, "v1.0").ID, 1);
}

// Unlike resolveMilestone, which ignores case, this lookup compares titles exactly.
TEST_F(ResolveMilestoneTest, TitleLookupIsCaseSensitive) {
  fake.expect("GET", kAll).reply(200, kList);
  EXPECT_EQ(errorOf([&] { resolveMilestoneObj(client, kTool, "V1.0"); }), "milestone \"V1.0\" not found");
}

TEST_F(ResolveMilestoneTest, ListErrorIsReturned) {
  fake.expect("GET", kAll).reply(500, R"({"message":"boom"})");
  EXPECT_EQ(errorOf([&] { resolveMilestoneObj(client, kTool, "v1.0"); }), "500 Internal Server Error: boom");
}

TEST(DueOnFromDate, MidnightUtcOfACalendarDate) {
  EXPECT_EQ(dueOnFromDate("2026-12-31"), "2026-12-31T00:00:00Z");
  EXPECT_EQ(dueOnFromDate("2024-02-29"), "2024-02-29T00:00:00Z");
  // 2025 is not a leap year, so its 29 February is refused although the shape is right.
  // Single-digit months, a leading space and an appended time are refused as well.
  for (const char* bad : {"", "31.12.2026", "2025-02-29", "2026-13-01", "2026-12-31T00:00:00Z",
                          "2026-1-5", " 2026-12-31"}) {
    EXPECT_EQ(errorOf([&] { dueOnFromDate(bad); }),
              "invalid due date " + std::string("\"") + bad + "\": expected YYYY-MM-DD")
        << bad;
  }
}

}  // namespace
}  // namespace vorl::cli
