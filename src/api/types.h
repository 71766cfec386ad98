#pragma once
// The forge's records as the program reads them, and their decoding from the server's JSON.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/timefmt.h"

namespace vorl::api {

/// A forge account.
struct User {
  std::string Login;
  std::string FullName;

  /// FullName when it is non-empty, otherwise Login.
  std::string display() const;
  bool operator==(const User&) const = default;
};

/// A repository label; Color is six hex digits as the server sends it ("#" tolerated).
struct Label {
  int64_t ID = 0;
  std::string Name;
  std::string Color;
  std::string Description;
  bool operator==(const Label&) const = default;
};

/// A repository milestone.
struct Milestone {
  int64_t ID = 0;
  std::string Title;
  std::string State;  ///< "open" or "closed"
  std::string Description;
  std::optional<base::Timestamp> DueOn;
  int64_t OpenIssues = 0;
  int64_t ClosedIssues = 0;
  base::Timestamp CreatedAt;
  std::optional<base::Timestamp> ClosedAt;
  bool operator==(const Milestone&) const = default;
};

/// The repository a fork was made from, as a repository record names it.
struct RepoParent {
  std::string FullName;  ///< "owner/name"
  std::string CloneURL;  ///< HTTPS clone address
  std::string SSHURL;    ///< SSH clone address as the server writes it
  bool operator==(const RepoParent&) const = default;
};

/// A repository: a reference in other records (full name only), the whole record where the
/// repository itself is read. Missing and null members keep their defaults. The owner and name
/// are read from the full name: some answers write "owner" as an object, others as a string.
struct Repo {
  std::string FullName;  ///< "owner/name"
  std::string Description;
  bool Private = false;
  bool Fork = false;
  bool Archived = false;
  bool Empty = false;
  std::string DefaultBranch;
  int64_t Stars = 0;
  int64_t Forks = 0;
  int64_t OpenIssues = 0;
  int64_t OpenPulls = 0;
  std::string CloneURL;  ///< HTTPS clone address
  std::string SSHURL;    ///< SSH clone address as the server writes it
  std::string HTMLURL;   ///< its web page
  std::optional<base::Timestamp> UpdatedAt;
  std::optional<RepoParent> Parent;  ///< set for a fork
  bool operator==(const Repo&) const = default;
};

/// Marks an issue that is a pull request.
struct IssuePR {
  bool Merged = false;
  std::string HTMLURL;
  bool operator==(const IssuePR&) const = default;
};

/// An issue, or a pull request as the issue endpoints return it.
struct Issue {
  int64_t Number = 0;
  std::string Title;
  std::string State;
  std::string Body;
  api::User User;  ///< the author
  std::optional<api::User> Assignee;
  std::vector<api::User> Assignees;
  std::vector<Label> Labels;
  int64_t Comments = 0;  ///< number of comments
  base::Timestamp CreatedAt;
  base::Timestamp UpdatedAt;
  std::optional<base::Timestamp> ClosedAt;
  std::optional<IssuePR> PullRequest;  ///< present for pull requests
  std::optional<Repo> Repository;      ///< filled by the cross-repository search
  std::string HTMLURL;                 ///< its web page
  bool operator==(const Issue&) const = default;
};

/// One end of a pull request.
struct Branch {
  std::string Label;
  std::string Ref;  ///< branch name
  std::optional<api::Repo> Repo;
  std::string SHA;  ///< the commit it points at
  bool operator==(const Branch&) const = default;
};

/// A pull request.
struct PullRequest {
  int64_t Number = 0;
  std::string Title;
  std::string State;
  std::string Body;
  api::User User;
  Branch Head;  ///< source
  Branch Base;  ///< target
  bool Mergeable = false;
  int64_t Comments = 0;
  base::Timestamp CreatedAt;
  base::Timestamp UpdatedAt;
  std::optional<base::Timestamp> ClosedAt;
  std::optional<base::Timestamp> MergedAt;
  std::vector<api::Label> Labels;
  std::vector<api::User> Assignees;
  std::string HTMLURL;  ///< its web page
  bool operator==(const PullRequest&) const = default;
};

/// A comment on an issue or pull request.
struct Comment {
  int64_t ID = 0;
  std::string Body;
  api::User User;
  base::Timestamp CreatedAt;
  base::Timestamp UpdatedAt;
  bool operator==(const Comment&) const = default;
};

/// A reaction to an issue.
struct Reaction {
  api::User User;
  std::string Content;  ///< reaction name
  base::Timestamp CreatedAt;
  bool operator==(const Reaction&) const = default;
};

/// A length of time sent as integer seconds or as text such as "1h2m5s".
struct DurationValue {
  std::optional<int64_t> Seconds;
  std::string Text;
  bool operator==(const DurationValue&) const = default;
};

/// A running stopwatch of the token's user. Servers send the issue's number (issue_index),
/// `seconds`, the duration as text and the repository; an older shape has issue_id, an
/// integer duration and the user.
struct Stopwatch {
  std::optional<int64_t> IssueIndex;
  int64_t IssueID = 0;
  std::optional<int64_t> Seconds;
  DurationValue Duration;
  std::string RepoOwnerName;
  std::string RepoName;
  api::User User;

  /// IssueIndex when sent, else IssueID.
  int64_t issueNumber() const;
  /// Seconds when sent, else the duration (0 when that is text that does not parse).
  int64_t elapsedSeconds() const;
  bool operator==(const Stopwatch&) const = default;
};

/// A tracked-time entry. IssueID is the server's internal id of the issue; the issue itself
/// comes along on current servers.
struct TrackedTime {
  int64_t ID = 0;
  int64_t IssueID = 0;
  std::string UserName;
  int64_t Time = 0;  ///< seconds
  base::Timestamp Created;
  std::optional<api::Issue> Issue;

  /// The issue's number when the issue came along, else IssueID.
  int64_t issueNumber() const { return Issue ? Issue->Number : IssueID; }
  bool operator==(const TrackedTime&) const = default;
};

/// The repository search answer.
struct RepoSearchResult {
  bool OK = false;
  std::vector<Repo> Data;
  std::string Error;  ///< the server's reason when OK is false
  bool operator==(const RepoSearchResult&) const = default;
};

/// The server version answer.
struct ServerVersion {
  std::string Version;
  bool operator==(const ServerVersion&) const = default;
};

/// One entry of a directory listing of repository contents.
struct ContentEntry {
  std::string Name;
  std::string Path;
  std::string Type;  ///< "file", "dir", ...
  bool operator==(const ContentEntry&) const = default;
};

/// The labels' names in list order joined with ", ".
std::string joinedLabelNames(const std::vector<Label>& labels);

/// Names of a record's own members left unread (a listing that never shows the issues' bodies
/// need not copy them).
using SkippedMembers = std::span<const std::string_view>;
/// What a listing of issues or pull requests never shows of them: the body.
inline constexpr std::string_view kUnlisted[] = {"body"};

/// Decodes `body` as T: members matched to fields ignoring letter case (an exact match wins),
/// unknown members ignored, null leaving a field empty; throws Error on invalid JSON or a
/// member of the wrong type ("member \"number\" of Issue: cannot decode string into integer").
/// The members `skipped` of the outermost records (each element's, for a list) stay empty.
/// Defined for every record above and for std::vector of each.
template <typename T>
T decodeJSON(std::string_view body, SkippedMembers skipped = {});
/// decodeJSON's two ways: from an index of the text, decoding only the members the records
/// name (nothing for anything that does not decode that way, invalid JSON included), and from
/// the JSON library's whole document, whose answers and errors are the reference.
template <typename T>
std::optional<T> decodeJSONIndexed(std::string_view body, SkippedMembers skipped = {});
template <typename T>
T decodeJSONDocument(std::string_view body, SkippedMembers skipped = {});

}  // namespace vorl::api
