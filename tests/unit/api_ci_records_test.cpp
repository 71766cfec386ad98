// The records of reviews, commit statuses and Actions decoded from answers as the server really
// sends them (nulls for empty lists, `status` rather than `state`, review requests among
// reviews, repeated run numbers).
#include "api/actions.h"

#include <gtest/gtest.h>

#include "api/reviews.h"
#include "api/statuses.h"
#include "error_of.h"

namespace vorl::api {
namespace {

// Expected times come from the same text the JSON holds, so a match shows the field was filled
// from the right member; it doesn't show that parseRFC3339 computes the right instant.
base::Timestamp at(const char* text) { return base::parseRFC3339(text); }

TEST(CiRecords, ReviewListHoldsRequestsAndNullTeams) {
  // The first review also has "team" and "comments_count", which the expected record has no place
  // for, so decoding has to pass over members it doesn't know.
  const auto reviews = decodeJSON<std::vector<Review>>(R"([
    {"id": 1770, "user": {"login": "6543", "full_name": ""}, "team": null, "state": "COMMENT",
     "body": "", "commit_id": "187ece0c", "stale": false, "official": false, "dismissed": true,
     "comments_count": 1, "submitted_at": "2020-09-01T16:12:58Z", "html_url": "https://x/pulls/7#c"},
    {"id": 1771, "user": {"login": "carol"}, "state": "REQUEST_REVIEW", "body": "",
     "submitted_at": null}])");
  ASSERT_EQ(reviews.size(), 2u);
  // The record is filled by position: of its three flags only the middle one is true, and the only
  // true flag in the JSON is "dismissed", so two swapped flags would show here.
  EXPECT_EQ(reviews[0], (Review{1770, {"6543", ""}, "COMMENT", "", "187ece0c", false, true, false,
                                at("2020-09-01T16:12:58Z"), "https://x/pulls/7#c"}));
  EXPECT_EQ(reviews[1].State, "REQUEST_REVIEW");
  // A null time must stay absent; turned into a zero time it would look like a review submitted
  // long ago.
  EXPECT_FALSE(reviews[1].SubmittedAt.has_value());
  EXPECT_TRUE(decodeJSON<std::vector<Review>>("null").empty());
}

TEST(CiRecords, CombinedStatusReadsStatusNotStateAndToleratesNull) {
  // Empty strings, a zero count and null members together must give exactly the default record, so
  // callers need no separate check for a commit without statuses.
  const auto none = decodeJSON<CombinedStatus>(
      R"({"state":"","sha":"","total_count":0,"statuses":null,"repository":null,"commit_url":"","url":""})");
  EXPECT_EQ(none, CombinedStatus{});
  // The first entry has both "status" and "state" with different texts, so reading the wrong
  // member would give "ignored" in place of "success".
  const auto some = decodeJSON<CombinedStatus>(R"({"state": "failure", "sha": "11b37d91", "total_count": 2,
    "statuses": [{"id": 13, "status": "success", "state": "ignored", "context": "test",
                  "description": "testing status", "target_url": "https://ci/13",
                  "updated_at": "2025-08-04T09:07:36Z", "creator": {"login": "packit"}},
                 {"id": 2, "status": "error", "context": "lint"}]})");
  EXPECT_EQ(some.State, "failure");
  ASSERT_EQ(some.Statuses.size(), 2u);
  EXPECT_EQ(some.Statuses[0], (CommitStatus{13, "success", "test", "testing status", "https://ci/13",
                                            at("2025-08-04T09:07:36Z")}));
  EXPECT_EQ(some.Statuses[1].Status, "error");
  // The error names the member by its dotted path from the outermost record, without the index of
  // the array element.
  EXPECT_EQ(errorOf([] { decodeJSON<CombinedStatus>(R"({"statuses": [{"status": 1}]})"); }),
            R"(member "statuses.status" of CombinedStatus: cannot decode number into string)");
}

TEST(CiRecords, TasksSecretsAndVariables) {
  // Both tasks have run number 62 and differ in id, so the decoder must keep both and nothing may
  // treat the run number as unique.
  const auto tasks = decodeJSON<TaskList>(R"({"workflow_runs": [
    {"id": 254, "name": "clone-get-deep-content", "head_branch": "main", "head_sha": "eee07792",
     "run_number": 62, "event": "push", "display_title": "Add more usage examples",
     "status": "success", "workflow_id": "test-action-live.yml",
     "url": "https://hub/actions/runs/62", "created_at": "2024-08-30T10:50:56Z",
     "updated_at": "2024-08-30T10:51:29Z", "run_started_at": "2024-08-30T10:50:56Z"},
    {"id": 253, "name": "lint", "run_number": 62, "status": "failure", "head_branch": "#4"}]})");
  ASSERT_EQ(tasks.WorkflowRuns.size(), 2u);
  // Values go by position, id and run number first, which isn't the order of the JSON members.
  EXPECT_EQ(tasks.WorkflowRuns[0],
            (Task{254, 62, "clone-get-deep-content", "test-action-live.yml", "success", "main", "eee07792",
                  "push", "Add more usage examples", "https://hub/actions/runs/62", at("2024-08-30T10:50:56Z"),
                  at("2024-08-30T10:51:29Z")}));
  EXPECT_EQ(tasks.WorkflowRuns[1].RunNumber, 62);
  EXPECT_EQ(tasks.TotalCount, 0);  // the recorded envelope left it out
  EXPECT_TRUE(decodeJSON<TaskList>(R"({"workflow_runs": null, "total_count": 0})").WorkflowRuns.empty());

  EXPECT_EQ(decodeJSON<std::vector<Secret>>(R"([{"name": "KEY", "created_at": "2024-03-15T12:00:00+01:00"}])"),
            (std::vector<Secret>{{"KEY", at("2024-03-15T12:00:00+01:00")}}));
  // A null element becomes a default Variable and isn't dropped, so the list keeps its length of
  // two.
  EXPECT_EQ(decodeJSON<std::vector<Variable>>(
                R"([{"owner_id": 0, "repo_id": 1, "name": "REGION", "data": ""}, null])"),
            (std::vector<Variable>{{"REGION", ""}, {}}));
  // In the raw string the backslash and n are a JSON escape; decoding turns them into one real
  // line break.
  EXPECT_EQ(decodeJSON<Variable>(R"({"name": "REGION", "data": "eu\nwest"})").Data, "eu\nwest");
}

}  // namespace
}  // namespace vorl::api
