// Every request function: the method, the path with its query, and the body as it goes on the
// wire; the deadline rule; and the answers of the searches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/repositories.h"
#include "api/actions.h"
#include "api/branches.h"
#include "api/comments.h"
#include "api/issues.h"
#include "api/json_body.h"
#include "api/labels.h"
#include "api/milestones.h"
#include "api/notifications.h"
#include "api/passthrough.h"
#include "api/pulls.h"
#include "api/releases.h"
#include "api/repositories.h"
#include "api/reviews.h"
#include "api/search.h"
#include "api/server.h"
#include "api/statuses.h"
#include "api/tracking.h"
#include "api/users.h"
#include "error_of.h"
#include "repo_named.h"
#include "fake_transport.h"

namespace vorl::api {
namespace {

using testing::errorOf;

// Leaves reviewRequested unset, because searchIssues refuses it together with keywords. The texts
// contain spaces, &, /, : and + so that the expected paths also show the escaping.
IssueSearchQuery everyFilter() {
  IssueSearchQuery q;
  q.keywords = "crash & burn/x";
  q.type = "issues";
  q.state = "open";
  q.limit = 20;
  q.page = 2;
  q.since = "2026-01-01T00:00:00+02:00";
  q.labels = "bug,ui";
  q.milestones = "v1 beta";
  q.owner = "team";
  // The chained assignment sets all three flags, which appear in the query as assigned=true,
  // created=true and mentioned=true.
  q.assigned = q.created = q.mentioned = true;
  return q;
}

// Rows group the builders by area, and several builders appear more than once to pin down an edge:
// an empty text, odd characters in a segment, or an optional member left out. Most visible in
// createRepo, an empty owner selects user/repos and a named one orgs/team/repos; its empty texts
// are dropped, while auto_init and private are sent even when false.
TEST(Requests, MethodsPathsAndBodies) {
  const RepoRef c{"team", "tool"};
  // A limit of 0 is sent as limit=0 and not treated as unset. The assignee goes out under two
  // keys, assigned_by and assignee, and the milestone under milestone and milestones, so a change
  // to either filter has to keep both keys equal.
  const IssueQuery allFilters{"all", 0, "bug", "bob", "2024-01-01T00:00:00Z", 1, "recentupdate", 1};
  // The empty since and sort and the milestone of 0 leave their keys out. The state "open&x=1" has
  // to arrive as open%26x%3D1, since a raw & would start a second parameter.
  const IssueQuery oddTexts{"open&x=1", 20, "bug,ui", "a b+c", "", 0, "", 3};
  // Shows what an almost empty query sends: limit=0, page=1 and even an empty state=, but no q and
  // no flags.
  IssueSearchQuery fewFilters;
  fewFilters.type = "pulls";
  // Setting the keywords to "" is not the same as leaving them unset: this query carries an empty
  // q=, while fewFilters has no q at all.
  IssueSearchQuery noKeywords = everyFilter();
  noKeywords.keywords = "";
  // Sets no keywords, which is what makes review_requested=true acceptable here.
  IssueSearchQuery reviews;
  reviews.state = "open";
  reviews.type = "pulls";
  reviews.reviewRequested = true;
  // Leaves the type unset. Unlike an unset state, that removes the key entirely, so the search is
  // not narrowed to issues or pulls.
  IssueSearchQuery bothKinds;
  bothKinds.state = "open";
  bothKinds.limit = 11;
  bothKinds.mentioned = true;
  // The values become Do, MergeTitleField, MergeMessageField and delete_branch_after_merge in that
  // order. A choice built from {} sends only {"Do":"merge"}, so the optional members appear when
  // they carry something.
  MergeChoice everyMergeMember{"squash", "t", "m", true};
  // Listing order is part of what is checked. Some builders write a fixed order, as in
  // type=issues&state=all&limit=50 of listFirstIssues, and others sort their keys, so swapping one
  // way of building a query for the other fails a row. Paths are relative, without a leading
  // slash.
  const struct {
    Request request;
    // A path can look odd and still be right: getPullDiff with "4/.." yields 4%2F...patch, which
    // is the escaped segment 4%2F.. followed by the suffix .patch.
    std::string method, path, body;  // body: the wire text, "" when there is none
  } cases[] = {
      // issues
      {getIssue(c, "7"), "GET", "repos/team/tool/issues/7", ""},
      {getIssue(c, "007"), "GET", "repos/team/tool/issues/007", ""},  // numbers go in as typed
      {getIssue(c, "../.."), "GET", "repos/team/tool/issues/..%2F..", ""},  // and stay one segment
      {listIssues(c, {"open", 20, "", "", "", 0, "latest", 1}), "GET",
       "repos/team/tool/issues?limit=20&page=1&sort=latest&state=open&type=issues", ""},
      {listIssues(c, allFilters), "GET",
       "repos/team/tool/issues?assigned_by=bob&assignee=bob&labels=bug&limit=0&milestone=1&milestones=1"
       "&page=1&since=2024-01-01T00%3A00%3A00Z&sort=recentupdate&state=all&type=issues", ""},
      {listIssues(c, oddTexts), "GET",
       "repos/team/tool/issues?assigned_by=a+b%2Bc&assignee=a+b%2Bc&labels=bug%2Cui&limit=20&page=3"
       "&state=open%26x%3D1&type=issues", ""},
      {listFirstIssues(c, "all"), "GET", "repos/team/tool/issues?type=issues&state=all&limit=50", ""},
      {listFirstIssues(c, "open&limit=1"), "GET",
       "repos/team/tool/issues?type=issues&state=open%26limit%3D1&limit=50", ""},
      {createIssue(c, {{"title", "T"}, {"labels", {3}}}), "POST", "repos/team/tool/issues",
       R"({"labels":[3],"title":"T"})"},
      {editIssue(c, "5", {{"state", "closed"}}), "PATCH", "repos/team/tool/issues/5", R"({"state":"closed"})"},
      {editIssue(c, "5", {{"ref", "refs/heads/5-crash"}}), "PATCH", "repos/team/tool/issues/5",
       R"({"ref":"refs/heads/5-crash"})"},
      {createBranch(c, "5-crash<&>", "refs/heads/main"), "POST", "repos/team/tool/branches",
       R"({"new_branch_name":"5-crash\u003c\u0026\u003e","old_ref_name":"refs/heads/main"})"},
      {deleteIssue(c, "7"), "DELETE", "repos/team/tool/issues/7", ""},
      {setIssueDeadline(c, "7", "2026-12-31"), "POST", "repos/team/tool/issues/7/deadline",
       R"({"due_date":"2026-12-31T00:00:00Z"})"},
      {setIssueDeadline(c, "007", "2028-02-29"), "POST", "repos/team/tool/issues/007/deadline",
       R"({"due_date":"2028-02-29T00:00:00Z"})"},
      {setIssueDeadline(c, "7", "2026-12-31T18:30:00+02:00"), "POST", "repos/team/tool/issues/7/deadline",
       R"({"due_date":"2026-12-31T18:30:00+02:00"})"},
      {setIssueDeadline(c, "7", "2026-12-31T18:30:00.5Z"), "POST", "repos/team/tool/issues/7/deadline",
       R"({"due_date":"2026-12-31T18:30:00.5Z"})"},
      {setIssueDeadline(c, "7", std::nullopt), "POST", "repos/team/tool/issues/7/deadline", R"({"due_date":null})"},
      {addIssueLabels(c, "5", {3, 1}), "POST", "repos/team/tool/issues/5/labels", R"({"labels":[3,1]})"},
      {replaceIssueLabels(c, "5", {}), "PUT", "repos/team/tool/issues/5/labels", R"({"labels":null})"},
      {removeIssueLabel(c, "5", -2), "DELETE", "repos/team/tool/issues/5/labels/-2", ""},
      {clearIssueLabels(c, "5"), "DELETE", "repos/team/tool/issues/5/labels", ""},
      {listPinnedIssues(c), "GET", "repos/team/tool/issues/pinned", ""},
      {pinIssue(c, "5"), "POST", "repos/team/tool/issues/5/pin", ""},
      {unpinIssue(c, "5/x"), "DELETE", "repos/team/tool/issues/5%2Fx/pin", ""},
      // pull requests
      {listPulls(c, "open", 20, 2), "GET", "repos/team/tool/pulls?limit=20&page=2&state=open", ""},
      {listFirstPulls(c, "open"), "GET", "repos/team/tool/pulls?state=open&limit=50", ""},
      {listFirstPulls(c, "a b&c"), "GET", "repos/team/tool/pulls?state=a+b%26c&limit=50", ""},
      {getPull(c, "4"), "GET", "repos/team/tool/pulls/4", ""},
      {createPull(c, {{"head", "topic"}, {"base", "main"}}), "POST", "repos/team/tool/pulls",
       R"({"base":"main","head":"topic"})"},
      {editPull(c, "4", {{"milestone", 0}}), "PATCH", "repos/team/tool/pulls/4", R"({"milestone":0})"},
      {getPullDiff(c, "4", false), "GET", "repos/team/tool/pulls/4.diff", ""},
      {getPullDiff(c, "4/..", true), "GET", "repos/team/tool/pulls/4%2F...patch", ""},
      {mergePull(c, "4", {}), "POST", "repos/team/tool/pulls/4/merge", R"({"Do":"merge"})"},
      {mergePull(c, "4", everyMergeMember), "POST", "repos/team/tool/pulls/4/merge",
       R"({"Do":"squash","MergeMessageField":"m","MergeTitleField":"t","delete_branch_after_merge":true})"},
      // labels
      {listLabels(c), "GET", "repos/team/tool/labels?limit=50", ""},
      {createLabel(c, "bug", "ee0701", "Broken & <odd>"), "POST", "repos/team/tool/labels",
       R"({"color":"ee0701","description":"Broken \u0026 \u003codd\u003e","name":"bug"})"},
      {createLabel(c, "bug", "ee0701", ""), "POST", "repos/team/tool/labels", R"({"color":"ee0701","name":"bug"})"},
      {editLabel(c, 4, {{"name", "defect"}, {"description", ""}}), "PATCH", "repos/team/tool/labels/4",
       R"({"description":"","name":"defect"})"},
      {deleteLabel(c, 4), "DELETE", "repos/team/tool/labels/4", ""},
      // milestones
      {listMilestones(c, "closed", 50), "GET", "repos/team/tool/milestones?state=closed&limit=50", ""},
      {listMilestones(c, "a&b", 20), "GET", "repos/team/tool/milestones?state=a%26b&limit=20", ""},
      {listMilestones(c, "open", 50, 2), "GET", "repos/team/tool/milestones?state=open&limit=50&page=2", ""},
      {getMilestone(c, 12), "GET", "repos/team/tool/milestones/12", ""},
      {createMilestone(c, {{"title", "v1"}, {"due_on", "2026-03-01T00:00:00Z"}}), "POST",
       "repos/team/tool/milestones", R"({"due_on":"2026-03-01T00:00:00Z","title":"v1"})"},
      {editMilestone(c, 12, {{"state", "closed"}}), "PATCH", "repos/team/tool/milestones/12", R"({"state":"closed"})"},
      {deleteMilestone(c, 12), "DELETE", "repos/team/tool/milestones/12", ""},
      // comments
      {createComment(c, "007", "hi"), "POST", "repos/team/tool/issues/007/comments", R"({"body":"hi"})"},
      {listComments(c, "../.."), "GET", "repos/team/tool/issues/..%2F../comments", ""},
      {getComment(c, 12), "GET", "repos/team/tool/issues/comments/12", ""},
      {editComment(c, 12, ""), "PATCH", "repos/team/tool/issues/comments/12", R"({"body":""})"},
      {deleteComment(c, 12), "DELETE", "repos/team/tool/issues/comments/12", ""},
      // reactions, stopwatches and tracked time
      {listIssueReactions(c, "5"), "GET", "repos/team/tool/issues/5/reactions", ""},
      {addIssueReaction(c, "5", "+1"), "POST", "repos/team/tool/issues/5/reactions", R"({"content":"+1"})"},
      {removeIssueReaction(c, "5", "eyes"), "DELETE", "repos/team/tool/issues/5/reactions", R"({"content":"eyes"})"},
      {startStopwatch(c, "5"), "POST", "repos/team/tool/issues/5/stopwatch/start", ""},
      {stopStopwatch(c, "5"), "POST", "repos/team/tool/issues/5/stopwatch/stop", ""},
      {cancelStopwatch(c, "5"), "DELETE", "repos/team/tool/issues/5/stopwatch/delete", ""},
      {listStopwatches(), "GET", "user/stopwatches", ""},
      {addTrackedTime(c, "5", 5400), "POST", "repos/team/tool/issues/5/times", R"({"time":5400})"},
      {listIssueTrackedTimes(c, "5"), "GET", "repos/team/tool/issues/5/times", ""},
      {listMyTrackedTimes(), "GET", "user/times", ""},
      {deleteTrackedTime(c, "5", "1/2"), "DELETE", "repos/team/tool/issues/5/times/1%2F2", ""},
      // reviews, commit statuses and Actions
      {listReviews(c, "4"), "GET", "repos/team/tool/pulls/4/reviews?limit=50", ""},
      {createReview(c, "4", ReviewEvent::Approve, ""), "POST", "repos/team/tool/pulls/4/reviews",
       R"({"body":"","event":"APPROVED"})"},
      {createReview(c, "4", ReviewEvent::RequestChanges, "fix <this>"), "POST",
       "repos/team/tool/pulls/4/reviews", R"({"body":"fix \u003cthis\u003e","event":"REQUEST_CHANGES"})"},
      {createReview(c, "../4", ReviewEvent::Comment, "nit"), "POST",
       "repos/team/tool/pulls/..%2F4/reviews", R"({"body":"nit","event":"COMMENT"})"},
      {getCombinedStatus(c, "0123abc"), "GET", "repos/team/tool/commits/0123abc/status?limit=50", ""},
      {getCombinedStatus(c, "a/b?c"), "GET", "repos/team/tool/commits/a%2Fb%3Fc/status?limit=50", ""},
      {listTasks(c, 20), "GET", "repos/team/tool/actions/tasks?limit=20", ""},
      {listTasks(c, 50, 3), "GET", "repos/team/tool/actions/tasks?limit=50&page=3", ""},
      {dispatchWorkflow(c, "ci.yml", "main", {}), "POST",
       "repos/team/tool/actions/workflows/ci.yml/dispatches", R"({"ref":"main"})"},
      {dispatchWorkflow(c, "de ploy.yml", "feature/x", {{"env", "a=b"}, {"dry", ""}}), "POST",
       "repos/team/tool/actions/workflows/de%20ploy.yml/dispatches",
       R"({"inputs":{"dry":"","env":"a=b"},"ref":"feature/x"})"},
      {listSecrets(c), "GET", "repos/team/tool/actions/secrets?limit=50", ""},
      {setSecret(c, "KEY", "v\nw"), "PUT", "repos/team/tool/actions/secrets/KEY", R"({"data":"v\nw"})"},
      {deleteSecret(c, "K/../X"), "DELETE", "repos/team/tool/actions/secrets/K%2F..%2FX", ""},
      {listVariables(c), "GET", "repos/team/tool/actions/variables?limit=50", ""},
      {getVariable(c, "REGION"), "GET", "repos/team/tool/actions/variables/REGION", ""},
      {createVariable(c, "REGION", "eu"), "POST", "repos/team/tool/actions/variables/REGION",
       R"({"value":"eu"})"},
      {updateVariable(c, "REGION", "us"), "PUT", "repos/team/tool/actions/variables/REGION",
       R"({"value":"us"})"},
      {deleteVariable(c, "REGION"), "DELETE", "repos/team/tool/actions/variables/REGION", ""},
      // users and the server
      {currentUser(), "GET", "user", ""},
      {listAssignees(c), "GET", "repos/team/tool/assignees", ""},
      {serverVersion(), "GET", "version", ""},
      // searches
      {searchIssues(everyFilter()), "GET",
       "repos/issues/search?assigned=true&created=true&labels=bug%2Cui&limit=20&mentioned=true"
       "&milestones=v1+beta&owner=team&page=2&q=crash+%26+burn%2Fx"
       "&since=2026-01-01T00%3A00%3A00%2B02%3A00&state=open&type=issues", ""},
      {searchIssues(fewFilters), "GET", "repos/issues/search?limit=0&page=1&state=&type=pulls", ""},
      {searchIssues(noKeywords), "GET",
       "repos/issues/search?assigned=true&created=true&labels=bug%2Cui&limit=20&mentioned=true"
       "&milestones=v1+beta&owner=team&page=2&q="
       "&since=2026-01-01T00%3A00%3A00%2B02%3A00&state=open&type=issues", ""},
      {searchIssues(reviews), "GET", "repos/issues/search?limit=0&page=1&review_requested=true&state=open&type=pulls", ""},
      {searchIssues(bothKinds), "GET", "repos/issues/search?limit=11&mentioned=true&page=1&state=open", ""},
      // the server-wide filters have no place in one repository's listing
      {searchRepoIssues("a b", "x/y", everyFilter()), "GET",
       "repos/a%20b/x%2Fy/issues?labels=bug%2Cui&limit=20&milestones=v1+beta&page=2&q=crash+%26+burn%2Fx"
       "&since=2026-01-01T00%3A00%3A00%2B02%3A00&state=open&type=issues", ""},
      {searchRepos(2, 50), "GET", "repos/search?limit=50&page=2", ""},
      {searchRepos(RepoSearchQuery{"cli & co", "", 0, 20, 1}), "GET", "repos/search?limit=20&page=1&q=cli+%26+co", ""},
      {searchRepos(RepoSearchQuery{"x", "alpha", 4, 20, 2}), "GET",
       "repos/search?exclusive=true&limit=20&page=2&q=x&sort=alpha&uid=4", ""},
      {searchRepos(RepoSearchQuery{"x", "stars", 0, 50, 1}), "GET", "repos/search?limit=50&order=desc&page=1&q=x&sort=stars", ""},
      {getUser("team"), "GET", "users/team", ""},
      {getUser("a b/.."), "GET", "users/a%20b%2F..", ""},
      {countUnreadNotifications(), "GET", "notifications/new", ""},
      // repositories: typed owners and names are one escaped segment each
      {getRepo("team", "tool"), "GET", "repos/team/tool", ""},
      {getRepo("a b", "x/y"), "GET", "repos/a%20b/x%2Fy", ""},
      {deleteRepo("team", "tool"), "DELETE", "repos/team/tool", ""},
      {listMyRepos(2, 50), "GET", "user/repos?limit=50&page=2", ""},
      {listOrgRepos("my org", 1, 30), "GET", "orgs/my%20org/repos?limit=30&page=1", ""},
      {listUserRepos("bob/..", 1, 30), "GET", "users/bob%2F../repos?limit=30&page=1", ""},
      {getOrg("team"), "GET", "orgs/team", ""},
      {createRepo("", {"kit", "", false, false, ""}), "POST", "user/repos",
       R"({"auto_init":false,"name":"kit","private":false})"},
      {createRepo("team", {"kit", "A kit", true, true, "trunk"}), "POST", "orgs/team/repos",
       R"({"auto_init":true,"default_branch":"trunk","description":"A kit","name":"kit","private":true})"},
      {forkRepo("team", "tool", "", ""), "POST", "repos/team/tool/forks", "{}"},
      {forkRepo("team", "tool", "crew", "tool2"), "POST", "repos/team/tool/forks",
       R"({"name":"tool2","organization":"crew"})"},
  };
  for (const auto& t : cases) {
    // Method and path are joined into one string so that a failure prints the whole request line.
    EXPECT_EQ(t.request.method + " " + t.request.path, t.method + " " + t.path);
    EXPECT_EQ(t.request.body ? encodeJSONBody(*t.request.body) : "", t.body) << t.path;
  }
}

// A segment that is empty, "." or ".." would make the path name another endpoint
// ("releases/tags/.." is "releases/"): refused before anything is sent, naming what it is.
TEST(Requests, SegmentsThatLeaveTheirLevelAreRefused) {
  const RepoRef c{"team", "tool"};
  const struct {
    // The words the error uses for the value. They depend on the role of the segment, so the same
    // RepoRef field reports "owner" while an issue and a pull request number are told apart.
    std::string what;
    // Builds a request and throws it away. Nothing is sent, so an error seen here must come from
    // the building itself.
    std::function<void(const std::string&)> build;
  } cases[] = {
      {"tag", [&](const std::string& v) { getReleaseByTag(c, v); }},
      {"tag", [&](const std::string& v) { deleteTag(c, v); }},
      {"owner", [&](const std::string& v) { listLabels(RepoRef{v, "tool"}); }},
      {"repository name", [&](const std::string& v) { getRepo("team", v); }},
      {"owner", [&](const std::string& v) { searchRepoIssues(v, "tool", everyFilter()); }},
      {"owner", [&](const std::string& v) { endpointPath("repos/{owner}/{repo}/labels", v, "tool"); }},
      {"issue number", [&](const std::string& v) { getIssue(c, v); }},
      {"pull request number", [&](const std::string& v) { getPull(c, v); }},
      {"pull request number", [&](const std::string& v) { listReviews(c, v); }},
      {"variable", [&](const std::string& v) { getVariable(c, v); }},
      {"variable", [&](const std::string& v) { deleteVariable(c, v); }},
      {"secret", [&](const std::string& v) { setSecret(c, v, "s"); }},
      {"workflow", [&](const std::string& v) { dispatchWorkflow(c, v, "main", {}); }},
      {"user", [&](const std::string& v) { getUser(v); }},
      {"user", [&](const std::string& v) { listUserRepos(v, 1, 30); }},
      {"organization", [&](const std::string& v) { getOrg(v); }},
      {"organization", [&](const std::string& v) { listOrgRepos(v, 1, 30); }},
      {"notification thread", [&](const std::string& v) { markNotificationRead(v); }},
      {"commit", [&](const std::string& v) { getCombinedStatus(c, v); }},
      {"tracked time", [&](const std::string& v) { deleteTrackedTime(c, "5", v); }},
      {"directory name", [&](const std::string& v) { listContents(c, ".forgejo/" + v + "/x", ""); }},
  };
  for (const auto& t : cases) {
    // Declared as std::string because the list holds character pointers, and both the builder and
    // the concatenation below need a string. In the listContents row the value sits in the middle
    // of a path, so "" tests .forgejo//x and ".." tests .forgejo/../x.
    for (const std::string bad : {"", ".", ".."}) {
      // For the tag row and ".." the expected text is: invalid tag "..". The quotes keep the empty
      // value visible, as in: invalid tag "".
      EXPECT_EQ(errorOf([&] { t.build(bad); }), "invalid " + t.what + " \"" + bad + "\"") << t.what;
    }
    // Guards against a check that refuses too much, such as any text made of dots or starting with
    // two of them.
    EXPECT_EQ(errorOf([&] { t.build("..."); }), "(no error)") << t.what;  // only the two dot segments
  }
  // a placeholder that is not used does not need its value
  EXPECT_EQ(endpointPath("version", "", ""), "version");
}

// ---- the deadline rule -----------------------------------------------------------------

TEST(Deadline, DatesAndTimesAndHowTheRestIsRefused) {
  // A bare date becomes midnight UTC of that day.
  EXPECT_EQ(deadlineWireValue("2026-12-31"), "2026-12-31T00:00:00Z");
  // 2024 is a leap year, so 29 February is a real date; 2026-02-30 in the list below is not and is
  // refused.
  EXPECT_EQ(deadlineWireValue("2024-02-29"), "2024-02-29T00:00:00Z");
  // A full time passes through as written: the offset +02:00 is kept and not converted to UTC.
  EXPECT_EQ(deadlineWireValue("2026-12-31T15:30:00+02:00"), "2026-12-31T15:30:00+02:00");
  const RepoRef c{"team", "tool"};
  // "none" clears only where a command says so: here it is no date.
  for (const char* bad : {"31.12.2026", "2026-02-30", "none", "None", "", "tomorrow", "2026-12-31 15:30"}) {
    // Ends before the quoted input, since what follows differs from one bad text to the next.
    const std::string full = "invalid deadline format (use ISO 8601 like 2026-12-31 or RFC3339): parsing time ";
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // message begins with this prefix. The tail is left open on purpose, because its wording comes
    // from the parser.
    EXPECT_EQ(errorOf([&] { deadlineWireValue(bad); }).rfind(full, 0), 0u) << bad;
    // The same refusal has to reach callers of the request builder. An empty string is an error
    // here too; only std::nullopt yields {"due_date":null}.
    EXPECT_EQ(errorOf([&] { setIssueDeadline(c, "7", std::string(bad)); }).rfind(full, 0), 0u) << bad;
    // The second argument replaces the whole hint inside the parentheses, while the text around it
    // stays the same.
    EXPECT_EQ(errorOf([&] { deadlineWireValue(bad, "ISO 8601"); })
                  .rfind("invalid deadline format (use ISO 8601): parsing time ", 0),
              0u)
        << bad;
  }
  // The parser's own error follows, naming the text.
  EXPECT_EQ(errorOf([&] { deadlineWireValue("31.12.2026"); })
                .rfind("invalid deadline format (use ISO 8601 like 2026-12-31 or RFC3339): "
                       "parsing time \"31.12.2026\": ",
                       0),
            0u);
}

// ---- the answers of the searches ---------------------------------------------------------

HttpResponse answer(int status, std::string body, HeaderList headers = {}) {
  // Takes headers and body by value and moves them on, so the tests can pass temporaries or a
  // table's headers, which are copied once. The remaining members are filled by position and must
  // follow the order in which HttpResponse declares them.
  return HttpResponse{status, "", std::move(headers), std::move(body), std::nullopt, ""};
}

// Builds the response by hand and passes it to Result, which separates reading the answer from
// sending the request. An unusable count gives -1 instead of an error, so the issues in the body
// stay available.
TEST(SearchAnswers, IssuesWithTheTotalCountHeader) {
  const struct {
    HeaderList headers;
    // A leading plus is accepted, so "+7" gives 7, but trailing text or a value beyond 64 bits
    // makes the whole header unusable and gives -1.
    int64_t total;
  } cases[] = {
      {{{"X-Total-Count", "42"}}, 42},
      {{{"x-total-count", "7"}}, 7},
      {{{"X-Total-Count", "+7"}}, 7},
      {{}, -1},
      {{{"X-Total-Count", ""}}, -1},
      {{{"X-Total-Count", "many"}}, -1},
      {{{"X-Total-Count", "12 items"}}, -1},
      {{{"X-Total-Count", "99999999999999999999"}}, -1},
  };
  for (const auto& t : cases) {
    const auto search =
        Result<IssueSearch>(answer(200, R"([{"number":5,"repository":{"full_name":"bob/lib"}}])", t.headers));
    // Prints the headers on failure, because the rows differ in nothing else that would tell them
    // apart.
    EXPECT_EQ(search.Total, t.total) << ::testing::PrintToString(t.headers);
    // Stops here if the list has another size, since the next lines read its first element.
    ASSERT_EQ(search.Issues.size(), 1u);
    EXPECT_EQ(search.Issues[0].Number, 5);
    EXPECT_EQ(search.Issues[0].Repository, vorl::testing::repoNamed("bob/lib"));
  }
}

TEST(SearchAnswers, RepositoriesFromTheirEnvelope) {
  // The repositories sit under data next to ok, unlike the issue search, whose body is the bare
  // array.
  const auto search = Result<RepoSearch>(
      answer(200, R"({"ok":true,"data":[{"full_name":"alice/tool"},{"full_name":"bob/lib"}]})",
             {{"X-Total-Count", "2"}}));
  EXPECT_EQ(search.Total, 2);
  EXPECT_EQ(search.Repos, (std::vector<Repo>{vorl::testing::repoNamed("alice/tool"), vorl::testing::repoNamed("bob/lib")}));
  // With ok false and no error text, a general message stands in, so the caller still learns which
  // search failed.
  EXPECT_EQ(errorOf([] { Result<RepoSearch>(answer(200, R"({"ok":false,"data":[]})")); }),
            "repos/search: server reported failure");
  // This body has no data member at all, so ok has to be judged before the list is needed. The
  // server's own error text replaces the general message.
  EXPECT_EQ(errorOf([] { Result<RepoSearch>(answer(200, R"({"ok":false,"error":"index unavailable"})")); }),
            "repos/search: index unavailable");
  // The status is checked ahead of the envelope: a 500 yields the usual status line with the error
  // text after it, and not the "repos/search:" prefix.
  EXPECT_EQ(errorOf([] { Result<RepoSearch>(answer(500, R"({"ok":false,"error":"database is locked"})")); }),
            "500 Internal Server Error: database is locked");
}

TEST(SearchAnswers, KeywordsNeverGoWithReviewRequests) {
  IssueSearchQuery both = everyFilter();
  // everyFilter already sets keywords, so adding this flag completes the forbidden pair.
  both.reviewRequested = true;
  // The refusal comes from building the request, before there is anything to send. It is an error
  // and not a silent drop of one filter, which would return results for a different question.
  EXPECT_EQ(errorOf([&] { searchIssues(both); }),
            "a search for review requests takes no keywords: the server's index misses team review requests");
}

TEST(SearchAnswers, FailuresPassUnchanged) {
  // A body that is not JSON is appended to the status line unaltered, tags included.
  EXPECT_EQ(errorOf([] { Result<IssueSearch>(answer(500, "<h1>down</h1>")); }),
            "500 Internal Server Error: <h1>down</h1>");
  // The hint about scopes comes with the 403 and follows the server's message, so both remain
  // readable in one line.
  EXPECT_EQ(
      errorOf([] { Result<RepoSearch>(answer(403, R"({"message":"scope"})")); }),
      "403 Forbidden: scope (token may lack required scopes; check User Settings → Applications in Forgejo)");
}

}  // namespace
}  // namespace vorl::api
