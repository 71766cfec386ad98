/*
 * Checks requests that mostly change issues, pulls, comments, labels and pins, and the conversion
 * of a typed deadline into the value sent. Requests are built but not sent: a table gives the
 * method, path and serialised body expected of each, and a loop compares them. Deadlines are
 * checked separately, by value for good input and by error message for bad input.
 */
#include "api/issue_changes.h"

#include <gtest/gtest.h>

#include "api/comments.h"
#include "api/issue_deadline.h"
#include "error_of.h"
#include "fake_transport.h"

namespace vorl::api {
namespace {

TEST(IssueChanges, MethodsPathsAndBodies) {
  vorl::testing::FakeTransport fake;
  const Client c{"https://forge.example/api/v1", "t", "team", "tool", fake.transport()};
  // Empty input still produces a body: editComment with "" sends an empty text, and
  // replaceIssueLabels with no ids sends null, not []. The issue "5/x" becomes 5%2Fx, so its slash
  // cannot add a path segment.
  const struct {
    Request request;
    std::string method, path, body;  // body "" when there is none
  } cases[] = {
      {createComment(c, "007", "hi"), "POST", "repos/team/tool/issues/007/comments", R"({"body":"hi"})"},
      {listComments(c, "../.."), "GET", "repos/team/tool/issues/..%2F../comments", ""},
      {getComment(c, 12), "GET", "repos/team/tool/issues/comments/12", ""},
      {editComment(c, 12, ""), "PATCH", "repos/team/tool/issues/comments/12", R"({"body":""})"},
      {deleteComment(c, 12), "DELETE", "repos/team/tool/issues/comments/12", ""},
      {editIssue(c, "5", {{"state", "closed"}}), "PATCH", "repos/team/tool/issues/5", R"({"state":"closed"})"},
      {editPull(c, "4", {{"milestone", 0}}), "PATCH", "repos/team/tool/pulls/4", R"({"milestone":0})"},
      {addIssueLabels(c, "5", {3, 1}), "POST", "repos/team/tool/issues/5/labels", R"({"labels":[3,1]})"},
      {replaceIssueLabels(c, "5", {}), "PUT", "repos/team/tool/issues/5/labels", R"({"labels":null})"},
      {removeIssueLabel(c, "5", -2), "DELETE", "repos/team/tool/issues/5/labels/-2", ""},
      {clearIssueLabels(c, "5"), "DELETE", "repos/team/tool/issues/5/labels", ""},
      {listPinnedIssues(c), "GET", "repos/team/tool/issues/pinned", ""},
      {pinIssue(c, "5"), "POST", "repos/team/tool/issues/5/pin", ""},
      {unpinIssue(c, "5/x"), "DELETE", "repos/team/tool/issues/5%2Fx/pin", ""},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(t.request.method + " " + t.request.path, t.method + " " + t.path);
    // Mapping an absent body to "" is unambiguous, because even an empty JSON string serialises to
    // two quote characters.
    EXPECT_EQ(t.request.body ? t.request.body->dump() : "", t.body) << t.path;
  }
}

TEST(IssueDeadline, WireValueOfDatesAndTimes) {
  EXPECT_EQ(deadlineWireValue("2026-12-31"), "2026-12-31T00:00:00Z");
  EXPECT_EQ(deadlineWireValue("2024-02-29"), "2024-02-29T00:00:00Z");
  // A full time keeps its own offset and is not converted to UTC; only a bare date gets midnight
  // and Z added.
  EXPECT_EQ(deadlineWireValue("2026-12-31T15:30:00+02:00"), "2026-12-31T15:30:00+02:00");
  // 2026-02-30 has the right shape but names no real day, so checking the pattern alone would not
  // be enough.
  for (const char* bad : {"31.12.2026", "2026-02-30", "none", "", "2026-12-31 15:30"}) {
    EXPECT_EQ(errorOf([&] { deadlineWireValue(bad); })
                  .rfind("invalid deadline format (use ISO 8601 like 2026-12-31 or RFC3339): parsing time ", 0),
              0u)
        << bad;
  }
}

}  // namespace
}  // namespace vorl::api
