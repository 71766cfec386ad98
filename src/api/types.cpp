/*
 * Ties the JSON member names of the server's answers to the fields of the record structs. For each
 * record a describe() overload passes name and field pairs to the decoder, and a recordName()
 * overload supplies the name used for it in error messages. The overloads are picked by type, so a
 * record held inside another is decoded through its own describe(). The macros at the end provide
 * the public decoding functions, and a few helpers above derive display values from decoded
 * records.
 */
#include "api/types.h"

#include <cstdint>

#include "api/record_decoding.h"
#include "base/duration.h"
#include "base/error.h"

namespace vorl::api {

std::string User::display() const { return FullName.empty() ? Login : FullName; }

// Presence decides, not the value: an issue_index sent as 0 is returned as 0 and does not fall
// back to IssueID.
int64_t Stopwatch::issueNumber() const { return IssueIndex.value_or(IssueID); }

// Tries the sources from most to least direct: the seconds member, a duration sent as a number,
// then the duration's text. A zero that was sent counts as an answer and ends the search.
int64_t Stopwatch::elapsedSeconds() const {
  if (Seconds) return *Seconds;
  if (Duration.Seconds) return *Duration.Seconds;
  try {
    // The parser returns nanoseconds and the integer division drops any fraction of a second:
    // "1h2m5s" is 3725 seconds.
    return base::parseDurationNanos(Duration.Text) / 1'000'000'000;
  } catch (const base::Error&) {
    return 0;
  }
}

std::string joinedLabelNames(const std::vector<Label>& labels) {
  std::string out;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i > 0) out += ", ";
    out += labels[i].Name;
  }
  return out;
}

namespace decoding {

// The tag argument carries no data; its type alone selects the overload. RepoParent, IssuePR and
// Branch need a name too, although they are decoded only as members of other records.
std::string_view recordName(Tag<User>) { return "User"; }
std::string_view recordName(Tag<Label>) { return "Label"; }
std::string_view recordName(Tag<Milestone>) { return "Milestone"; }
std::string_view recordName(Tag<Repo>) { return "Repo"; }
std::string_view recordName(Tag<RepoParent>) { return "RepoParent"; }
std::string_view recordName(Tag<IssuePR>) { return "IssuePR"; }
std::string_view recordName(Tag<Issue>) { return "Issue"; }
std::string_view recordName(Tag<Branch>) { return "Branch"; }
std::string_view recordName(Tag<PullRequest>) { return "PullRequest"; }
std::string_view recordName(Tag<Comment>) { return "Comment"; }
std::string_view recordName(Tag<Reaction>) { return "Reaction"; }
std::string_view recordName(Tag<Stopwatch>) { return "Stopwatch"; }
std::string_view recordName(Tag<TrackedTime>) { return "TrackedTime"; }
std::string_view recordName(Tag<RepoSearchResult>) { return "RepoSearchResult"; }
std::string_view recordName(Tag<ServerVersion>) { return "ServerVersion"; }
std::string_view recordName(Tag<ContentEntry>) { return "ContentEntry"; }

// The string is the member's name in the JSON and the reference is where its value lands, so a
// renamed field is harmless but a changed string stops matching the server's answer.
void describe(const Members& m, User& r) {
  m("login", r.Login);
  m("full_name", r.FullName);
}

void describe(const Members& m, Label& r) {
  m("id", r.ID);
  m("name", r.Name);
  m("color", r.Color);
  m("description", r.Description);
}

void describe(const Members& m, Milestone& r) {
  m("id", r.ID);
  m("title", r.Title);
  m("state", r.State);
  m("description", r.Description);
  m("due_on", r.DueOn);
  m("open_issues", r.OpenIssues);
  m("closed_issues", r.ClosedIssues);
  m("created_at", r.CreatedAt);
  m("closed_at", r.ClosedAt);
}

void describe(const Members& m, RepoParent& r) {
  m("full_name", r.FullName);
  m("clone_url", r.CloneURL);
  m("ssh_url", r.SSHURL);
}

void describe(const Members& m, Repo& r) {
  m("full_name", r.FullName);
  m("description", r.Description);
  m("private", r.Private);
  m("fork", r.Fork);
  m("archived", r.Archived);
  m("empty", r.Empty);
  m("default_branch", r.DefaultBranch);
  m("stars_count", r.Stars);
  m("forks_count", r.Forks);
  m("open_issues_count", r.OpenIssues);
  m("open_pr_counter", r.OpenPulls);
  m("clone_url", r.CloneURL);
  m("ssh_url", r.SSHURL);
  m("html_url", r.HTMLURL);
  m("updated_at", r.UpdatedAt);
  // Optional, so that a repository without a parent stays distinct from one whose parent has empty
  // members.
  m("parent", r.Parent);
}

void describe(const Members& m, IssuePR& r) {
  m("merged", r.Merged);
  m("html_url", r.HTMLURL);
}

void describe(const Members& m, Issue& r) {
  m("number", r.Number);
  m("title", r.Title);
  m("state", r.State);
  // Listings can leave this member unread by passing kUnlisted, which names it by this same
  // string.
  m("body", r.Body);
  m("user", r.User);
  m("assignee", r.Assignee);
  m("assignees", r.Assignees);
  m("labels", r.Labels);
  m("comments", r.Comments);
  m("created_at", r.CreatedAt);
  m("updated_at", r.UpdatedAt);
  m("closed_at", r.ClosedAt);
  // Whether this optional is filled is what tells a pull request from a plain issue.
  m("pull_request", r.PullRequest);
  m("repository", r.Repository);
  m("html_url", r.HTMLURL);
}

void describe(const Members& m, Branch& r) {
  m("label", r.Label);
  m("ref", r.Ref);
  m("repo", r.Repo);
  m("sha", r.SHA);
}

void describe(const Members& m, PullRequest& r) {
  m("number", r.Number);
  m("title", r.Title);
  m("state", r.State);
  m("body", r.Body);
  m("user", r.User);
  // Both ends go through the Branch overload above.
  m("head", r.Head);
  m("base", r.Base);
  m("mergeable", r.Mergeable);
  m("comments", r.Comments);
  m("created_at", r.CreatedAt);
  m("updated_at", r.UpdatedAt);
  m("closed_at", r.ClosedAt);
  m("merged_at", r.MergedAt);
  m("labels", r.Labels);
  m("assignees", r.Assignees);
  m("html_url", r.HTMLURL);
}

void describe(const Members& m, Comment& r) {
  m("id", r.ID);
  m("body", r.Body);
  m("user", r.User);
  m("created_at", r.CreatedAt);
  m("updated_at", r.UpdatedAt);
}

void describe(const Members& m, Reaction& r) {
  m("user", r.User);
  m("content", r.Content);
  m("created_at", r.CreatedAt);
}

// Accepts both shapes of a duration and fills just one of the two fields. Text is stored as it
// came and parsed only in elapsedSeconds(), so text that does not parse does not make the whole
// record fail to decode.
void decodeValue(const Value& value, DurationValue& out, const Where& where) {
  if (value.isString()) {
    out.Text = value.string();
  } else if (value.isNumber()) {
    // The optional must hold a value before it can be decoded into; a JSON 90 then ends up as
    // Seconds = 90.
    out.Seconds.emplace();
    decodeValue(value, *out.Seconds, where);
  } else {
    mismatch(where, value, "duration");
  }
}

// Lists the members of both the current and the older shape; those a server does not send keep
// their defaults, and the accessors choose between them.
void describe(const Members& m, Stopwatch& r) {
  m("issue_index", r.IssueIndex);
  m("issue_id", r.IssueID);
  m("seconds", r.Seconds);
  m("duration", r.Duration);
  m("repo_owner_name", r.RepoOwnerName);
  m("repo_name", r.RepoName);
  m("user", r.User);
}

void describe(const Members& m, TrackedTime& r) {
  m("id", r.ID);
  m("issue_id", r.IssueID);
  m("user_name", r.UserName);
  m("time", r.Time);
  m("created", r.Created);
  // When filled, TrackedTime::issueNumber() takes the number from here instead of the internal id.
  m("issue", r.Issue);
}

void describe(const Members& m, RepoSearchResult& r) {
  m("ok", r.OK);
  m("data", r.Data);
  m("error", r.Error);
}

void describe(const Members& m, ServerVersion& r) { m("version", r.Version); }

void describe(const Members& m, ContentEntry& r) {
  m("name", r.Name);
  m("path", r.Path);
  m("type", r.Type);
}

}  // namespace decoding

// Every record is decoded alone and as a list; the envelopes only alone.
VORL_DECODABLE(User)
VORL_DECODABLE(Label)
VORL_DECODABLE(Milestone)
VORL_DECODABLE(Repo)
VORL_DECODABLE(Issue)
VORL_DECODABLE(PullRequest)
VORL_DECODABLE(Comment)
VORL_DECODABLE(Reaction)
VORL_DECODABLE(Stopwatch)
VORL_DECODABLE(TrackedTime)
VORL_DECODABLE(ContentEntry)
VORL_DECODABLE_ALONE(RepoSearchResult)
VORL_DECODABLE_ALONE(ServerVersion)

}  // namespace vorl::api
