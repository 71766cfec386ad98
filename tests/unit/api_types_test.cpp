/*
 * Checks the translation between the server's JSON and the API records in both directions. Literal
 * JSON goes through decodeJSON and is compared with records built by hand, or with the exact text
 * of the base::Error it raises. Request bodies go through encodeJSONBody and are compared byte by
 * byte. The tests share only the two small helpers below and keep no state between them.
 */
#include "api/types.h"

#include <gtest/gtest.h>

#include "repo_named.h"
#include "api/json_body.h"
#include "base/error.h"

namespace vorl::api {
namespace {

base::Timestamp at(const char* text) { return base::parseRFC3339(text); }

// Leaves the other fields at their defaults, which is what a nested issue holding only a number
// decodes to.
Issue numbered(int64_t number) {
  Issue issue;
  issue.Number = number;
  return issue;
}

// The input carries more than the expected record: the ids of the issue and its user, avatar_url
// and the milestone must neither stop the decoding nor show up in the comparison.
TEST(DecodeJSON, IssueWithEveryMember) {
  const Issue issue = decodeJSON<Issue>(R"({
    "id": 901, "number": 42, "title": "Crash on <start>", "state": "open", "body": "line\nnext",
    "user": {"id": 1, "login": "ana", "full_name": "Ana Lima", "avatar_url": "x"},
    "assignee": null,
    "assignees": [{"login": "bo"}, {"login": "cy", "full_name": ""}],
    "labels": [{"id": 7, "name": "bug", "color": "ee0701", "description": "broken"}],
    "milestone": {"id": 3, "title": "v1"},
    "comments": 3,
    "created_at": "2024-02-29T14:34:56+02:00",
    "updated_at": "2024-03-01T08:00:00Z",
    "closed_at": null,
    "repository": {"id": 5, "name": "tool", "owner": "team", "full_name": "team/tool"}
  })");
  Issue want;
  want.Number = 42;
  want.Title = "Crash on <start>";
  want.State = "open";
  want.Body = "line\nnext";
  want.User = {"ana", "Ana Lima"};
  // A missing full_name and an empty one decode to the same user.
  want.Assignees = {{"bo", ""}, {"cy", ""}};
  want.Labels = {{7, "bug", "ee0701", "broken"}};
  want.Comments = 3;
  want.CreatedAt = at("2024-02-29T14:34:56+02:00");
  want.UpdatedAt = at("2024-03-01T08:00:00Z");
  want.Repository = vorl::testing::repoNamed("team/tool");
  EXPECT_EQ(issue, want);
  EXPECT_FALSE(issue.Assignee.has_value());     // null
  EXPECT_FALSE(issue.PullRequest.has_value());  // missing: a plain issue
  EXPECT_FALSE(issue.ClosedAt.has_value());
  EXPECT_EQ(issue.CreatedAt.offsetSeconds, 7200);
  // The display uses the timestamp's own offset: 14:34 at +02:00 stays 14:34 and is not turned
  // into 12:34 UTC.
  EXPECT_EQ(base::formatDisplay(issue.CreatedAt), "2024-02-29 14:34");
  EXPECT_EQ(issue.UpdatedAt.offsetSeconds, 0);
}

// An exact member name wins over a variant in other case, whichever comes first; the second and
// third rows hold the same pair of titles in opposite order. A variant counts only when there is
// no exact name, and unknown members are skipped with their nested content.
TEST(DecodeJSON, MatchesMemberNamesIgnoringCase) {
  const struct {
    std::string body;
    int64_t number;
    std::string title, login;
  } cases[] = {
      {R"({"Number": 5, "TITLE": "shout", "User": {"LOGIN": "ana"}})", 5, "shout", "ana"},
      {R"({"number": 6, "Title": "case variant", "title": "exact"})", 6, "exact", ""},
      {R"({"title": "exact", "Title": "case variant", "NUMBER": 7})", 7, "exact", ""},
      {R"({"tItLe": "only variant", "extra": {"deep": [1, 2]}})", 0, "only variant", ""},
  };
  for (const auto& c : cases) {
    const Issue issue = decodeJSON<Issue>(c.body);
    EXPECT_EQ(issue.Number, c.number) << c.body;
    EXPECT_EQ(issue.Title, c.title) << c.body;
    EXPECT_EQ(issue.User.Login, c.login) << c.body;
  }
}

TEST(DecodeJSON, NullAndEmptyLeaveFieldsEmpty) {
  const Issue issue = decodeJSON<Issue>(
      R"({"number": null, "title": null, "user": null, "labels": null, "assignees": [null, {"login": "x"}],
          "pull_request": {"merged": true, "html_url": "https://h/team/tool/pulls/9"}})");
  EXPECT_EQ(issue.Number, 0);
  EXPECT_EQ(issue.Title, "");
  EXPECT_EQ(issue.User, User{});
  EXPECT_TRUE(issue.Labels.empty());
  // A null inside a list still yields an element, a default User, so the list keeps its length and
  // the positions of the others.
  EXPECT_EQ(issue.Assignees, (std::vector<User>{{}, {"x", ""}}));
  ASSERT_TRUE(issue.PullRequest.has_value());
  EXPECT_EQ(*issue.PullRequest, (IssuePR{true, "https://h/team/tool/pulls/9"}));
  // A null document is accepted as a default record, unlike an empty text, which is a parse error
  // in the table of the next test.
  EXPECT_EQ(decodeJSON<Issue>("null"), Issue{});
  EXPECT_EQ(decodeJSON<std::vector<Label>>("[]"), std::vector<Label>{});
}

// The message gives the path of member names from the outermost record, joined by dots and without
// list positions, so a bad id in a label is reported as "labels.id". A mismatch at the top has no
// member to name and gives only the type. 9223372036854775808 is one more than an int64_t holds
// and is refused, not wrapped or rounded. In the last row the stray brace is the 14th character,
// hence column 14.
TEST(DecodeJSON, WrongTypesNameTheMember) {
  const struct {
    std::string body, want;
  } cases[] = {
      {R"({"number": "42"})", R"(member "number" of Issue: cannot decode string into integer)"},
      {R"({"number": 1.5})", R"(member "number" of Issue: cannot decode number 1.5 into integer)"},
      {R"({"number": 9223372036854775808})",
       R"(member "number" of Issue: cannot decode number 9223372036854775808 into integer)"},
      {R"({"title": 3})", R"(member "title" of Issue: cannot decode number into string)"},
      {R"({"user": {"login": false}})", R"(member "user.login" of Issue: cannot decode boolean into string)"},
      {R"({"user": "ana"})", R"(member "user" of Issue: cannot decode string into User)"},
      {R"({"labels": {"name": "bug"}})", R"(member "labels" of Issue: cannot decode object into list of Label)"},
      {R"({"labels": [{"id": "7"}]})", R"(member "labels.id" of Issue: cannot decode string into integer)"},
      {R"({"pull_request": {"merged": "yes"}})",
       R"(member "pull_request.merged" of Issue: cannot decode string into boolean)"},
      {R"({"created_at": 1700000000})", R"(member "created_at" of Issue: cannot decode number into time)"},
      {R"({"closed_at": "2024-02-30T00:00:00Z"})",
       R"(member "closed_at" of Issue: parsing time "2024-02-30T00:00:00Z": day out of range)"},
      {R"([{"number": 1}])", "cannot decode array into Issue"},
      {"", "parse error at line 1, column 1: syntax error while parsing value - unexpected end of input; "
           "expected '[', '{', or a literal"},
      {R"({"number": 1,})",
       "parse error at line 1, column 14: syntax error while parsing object key - unexpected '}'; "
       "expected string literal"},
  };
  for (const auto& c : cases) {
    try {
      decodeJSON<Issue>(c.body);
      // Reached only if decoding succeeded. It records the failure and lets the loop go on, so one
      // accepted body does not hide the remaining rows.
      ADD_FAILURE() << "accepted " << c.body;
    } catch (const base::Error& e) {
      EXPECT_EQ(std::string(e.what()), c.want) << c.body;
    }
  }
  try {
    decodeJSON<std::vector<Issue>>(R"({"number": 1})");
    ADD_FAILURE() << "accepted an object as a list";
  } catch (const base::Error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot decode object into list of Issue");
  }
}

TEST(DecodeJSON, ListOfIssuesKeepsOrderAndKind) {
  const auto issues = decodeJSON<std::vector<Issue>>(
      R"([{"number": 2, "title": "plain", "assignee": {"login": "bo"}},
          {"number": 1, "title": "a pull", "pull_request": {"merged": false}}])");
  // Must be an ASSERT: the lines below index the list, which is undefined if it is shorter.
  ASSERT_EQ(issues.size(), 2u);
  EXPECT_EQ(issues[0].Number, 2);
  ASSERT_TRUE(issues[0].Assignee.has_value());
  EXPECT_EQ(issues[0].Assignee->Login, "bo");
  EXPECT_FALSE(issues[0].PullRequest.has_value());
  EXPECT_EQ(issues[1].Title, "a pull");
  // Having the member at all is what marks a pull request; the false inside it does not matter.
  EXPECT_TRUE(issues[1].PullRequest.has_value());
}

TEST(DecodeJSON, OtherRecordsAndEnvelopes) {
  const auto pr = decodeJSON<PullRequest>(
      R"({"number": 9, "head": {"label": "ana:fix", "ref": "fix", "repo": {"full_name": "ana/tool"}, "sha": "1a2b"},
          "base": {"ref": "main", "repo": null}, "mergeable": true, "merged_at": "2024-01-02T03:04:05-07:00"})");
  EXPECT_EQ(pr.Head, (Branch{"ana:fix", "fix", vorl::testing::repoNamed("ana/tool"), "1a2b"}));
  // A missing label becomes an empty string, while a null repository stays unset instead of
  // becoming an empty one.
  EXPECT_EQ(pr.Base, (Branch{"", "main", std::nullopt, ""}));
  EXPECT_TRUE(pr.Mergeable);
  ASSERT_TRUE(pr.MergedAt.has_value());
  // Formatting gives back the input text, so the offset of -07:00 survives decoding.
  EXPECT_EQ(base::formatRFC3339(*pr.MergedAt), "2024-01-02T03:04:05-07:00");

  const auto milestone = decodeJSON<Milestone>(
      R"({"id": 3, "title": "v1", "state": "open", "open_issues": 4, "closed_issues": 1,
          "due_on": "2026-12-31T23:59:59Z", "created_at": "2026-01-01T00:00:00Z", "closed_at": null})");
  EXPECT_EQ(milestone.OpenIssues, 4);
  EXPECT_EQ(milestone.ClosedIssues, 1);
  ASSERT_TRUE(milestone.DueOn.has_value());
  EXPECT_EQ(base::formatDate(*milestone.DueOn), "2026-12-31");
  EXPECT_FALSE(milestone.ClosedAt.has_value());

  const auto times = decodeJSON<std::vector<TrackedTime>>(
      R"([{"id": 11, "issue_id": 42, "user_name": "ana", "time": 3600, "created": "2024-05-05T10:00:00+05:30"}])");
  ASSERT_EQ(times.size(), 1u);
  EXPECT_EQ(times[0], (TrackedTime{11, 42, "ana", 3600, at("2024-05-05T10:00:00+05:30"), std::nullopt}));

  // The issue nested in a tracked time is optional: an object with only a number equals
  // numbered(7), and null leaves it unset. The user name, seconds and creation time are missing
  // here and keep their defaults.
  EXPECT_EQ(decodeJSON<std::vector<TrackedTime>>(
                R"([{"id": 12, "issue_id": 42, "issue": {"number": 7}}, {"id": 13, "issue_id": 43, "issue": null}])"),
            (std::vector<TrackedTime>{{12, 42, "", 0, {}, numbered(7)}, {13, 43, "", 0, {}, std::nullopt}}));

  // Current servers and the older shape; the number and the seconds come from either.
  const auto watches = decodeJSON<std::vector<Stopwatch>>(
      R"([{"issue_index": 5, "seconds": 3725, "duration": "1h2m5s", "repo_owner_name": "team", "repo_name": "tool",
           "issue_title": "t", "created": "2024-03-15T11:00:00+01:00"},
          {"issue_id": 42, "duration": 90, "user": {"login": "ana"}},
          {"issue_index": 0, "issue_id": 9, "duration": "2m1s"},
          {"duration": "soon"}])");
  ASSERT_EQ(watches.size(), 4u);
  EXPECT_EQ(watches[0].RepoOwnerName + "/" + watches[0].RepoName, "team/tool");
  EXPECT_EQ(watches[1].User.Login, "ana");
  // The first row takes issue_index and seconds, the second falls back to issue_id and a numeric
  // duration. In the third, an issue_index of 0 is present and so beats the issue_id of 9, and
  // "2m1s" gives 2 * 60 + 1 = 121. In the fourth, a duration that cannot be read counts as 0
  // seconds and is no error.
  const std::pair<int64_t, int64_t> numberAndSeconds[] = {{5, 3725}, {42, 90}, {0, 121}, {0, 0}};
  for (std::size_t i = 0; i < watches.size(); ++i) {
    EXPECT_EQ(std::make_pair(watches[i].issueNumber(), watches[i].elapsedSeconds()), numberAndSeconds[i]) << i;
  }
  // A duration may be a number or a string, even an unreadable one; a boolean is neither and is
  // refused.
  EXPECT_THROW(decodeJSON<Stopwatch>(R"({"duration": true})"), base::Error);

  const auto search = decodeJSON<RepoSearchResult>(R"({"ok": false, "data": [{"full_name": "a/b"}, {"full_name": "c/d"}]})");
  // A false "ok" is decoded as data like any other member and does not raise an error.
  EXPECT_EQ(search, (RepoSearchResult{false, {vorl::testing::repoNamed("a/b"), vorl::testing::repoNamed("c/d")}, ""}));
  EXPECT_EQ(decodeJSON<ServerVersion>(R"({"version": "11.0.1+gitea-1.22.0"})").Version, "11.0.1+gitea-1.22.0");
  EXPECT_EQ(decodeJSON<std::vector<ContentEntry>>(R"([{"name": "ci.yml", "path": "w/ci.yml", "type": "file", "size": 9}])"),
            (std::vector<ContentEntry>{{"ci.yml", "w/ci.yml", "file"}}));
}

TEST(Records, DisplayAndLabelNames) {
  // An empty full name falls back to the login.
  EXPECT_EQ((User{"ana", ""}).display(), "ana");
  EXPECT_EQ((User{"ana", "Ana Lima"}).display(), "Ana Lima");
  EXPECT_EQ(joinedLabelNames({}), "");
  EXPECT_EQ(joinedLabelNames({{1, "bug", "", ""}}), "bug");
  EXPECT_EQ(joinedLabelNames({{1, "bug", "", ""}, {2, "good first issue", "", ""}}), "bug, good first issue");
}

// Members are sorted by byte value, so "Zeta" comes before "assignees". The characters <, > and &
// are escaped in names as well as values, and so are U+2028 and U+2029, while other non-ASCII text
// stays as UTF-8. The split literals in the input matter: without the break, the b after \xa8
// would be read as another hex digit.
TEST(EncodeJSONBody, CompactSortedAndEscaped) {
  using nlohmann::json;
  const struct {
    json body;
    std::string want;
  } cases[] = {
      {json{{"title", "t"}, {"body", "b"}, {"Zeta", 1}, {"assignees", json::array({"ana"})}},
       R"({"Zeta":1,"assignees":["ana"],"body":"b","title":"t"})"},
      {json{{"labels", nullptr}, {"assignees", json::array()}}, R"({"assignees":[],"labels":null})"},
      {json{{"body", "<b> & \"q\"\\"}}, R"({"body":"\u003cb\u003e \u0026 \"q\"\\"})"},
      {json{{"body", "a\xe2\x80\xa8" "b\xe2\x80\xa9" "c"}}, R"({"body":"a\u2028b\u2029c"})"},
      {json{{"body", "caf\xc3\xa9 \xe2\x9c\x93\n\t"}}, "{\"body\":\"caf\xc3\xa9 \xe2\x9c\x93\\n\\t\"}"},
      {json{{"a<b", json{{"z", 1}, {"y", false}}}}, R"({"a\u003cb":{"y":false,"z":1}})"},
      {json{{"due_date", ""}, {"milestone", 0}, {"time", -90}}, R"({"due_date":"","milestone":0,"time":-90})"},
  };
  for (const auto& c : cases) EXPECT_EQ(encodeJSONBody(c.body), c.want);

  try {
    encodeJSONBody(json{{"body", "bad\xff"}});
    ADD_FAILURE() << "encoded invalid UTF-8";
  } catch (const base::Error& e) {
    // The index counts bytes within the string value, not within the encoded body: b, a and d are
    // 0 to 2.
    EXPECT_EQ(std::string(e.what()), "invalid UTF-8 byte at index 3: 0xFF");
  }
}

}  // namespace
}  // namespace vorl::api
