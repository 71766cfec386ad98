#include "api/types.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "api/json_body.h"
#include "api/notifications.h"
#include "api/releases.h"
#include "base/duration.h"
#include "base/error.h"
#include "base/quote.h"
#include "base/utf8.h"

namespace vorl::api {

std::string User::Display() const { return FullName.empty() ? Login : FullName; }

int64_t Stopwatch::IssueNumber() const { return IssueIndex.value_or(IssueID); }

int64_t Stopwatch::ElapsedSeconds() const {
  if (Seconds) return *Seconds;
  if (Duration.Seconds) return *Duration.Seconds;
  try {
    return base::parseDurationNanos(Duration.Text) / 1'000'000'000;
  } catch (const base::Error&) {
    return 0;
  }
}

std::string LabelNames(const std::vector<Label>& labels) {
  std::string out;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i > 0) out += ", ";
    out += labels[i].Name;
  }
  return out;
}

namespace {

using nlohmann::json;

/// Record names as decoding errors show them.
template <typename T>
constexpr std::string_view kRecordName = "";
template <> constexpr std::string_view kRecordName<User> = "User";
template <> constexpr std::string_view kRecordName<Label> = "Label";
template <> constexpr std::string_view kRecordName<Milestone> = "Milestone";
template <> constexpr std::string_view kRecordName<Repo> = "Repo";
template <> constexpr std::string_view kRecordName<IssuePR> = "IssuePR";
template <> constexpr std::string_view kRecordName<Issue> = "Issue";
template <> constexpr std::string_view kRecordName<Branch> = "Branch";
template <> constexpr std::string_view kRecordName<PullRequest> = "PullRequest";
template <> constexpr std::string_view kRecordName<Comment> = "Comment";
template <> constexpr std::string_view kRecordName<Reaction> = "Reaction";
template <> constexpr std::string_view kRecordName<Stopwatch> = "Stopwatch";
template <> constexpr std::string_view kRecordName<TrackedTime> = "TrackedTime";
template <> constexpr std::string_view kRecordName<RepoSearchResult> = "RepoSearchResult";
template <> constexpr std::string_view kRecordName<ServerVersion> = "ServerVersion";
template <> constexpr std::string_view kRecordName<ContentEntry> = "ContentEntry";
template <> constexpr std::string_view kRecordName<ReleaseAsset> = "ReleaseAsset";
template <> constexpr std::string_view kRecordName<Release> = "Release";
template <> constexpr std::string_view kRecordName<NotificationSubject> = "NotificationSubject";
template <> constexpr std::string_view kRecordName<Notification> = "Notification";

template <typename T>
struct ListElement {
  using type = T;
};
template <typename T>
struct ListElement<std::vector<T>> {
  using type = T;
};

/// Where a value sits in the document: the outermost record and the dotted member path from it.
struct Where {
  std::string_view record;
  std::string path;
};

[[noreturn]] void fail(const Where& where, const std::string& reason) {
  if (where.path.empty()) throw base::Error(reason);
  throw base::Error("member " + base::quote(where.path) + " of " + std::string(where.record) + ": " +
                    reason);
}

std::string kindOf(const json& value) {
  if (value.is_string()) return "string";
  if (value.is_boolean()) return "boolean";
  if (value.is_number()) return "number";
  if (value.is_object()) return "object";
  if (value.is_array()) return "array";
  return "null";
}

[[noreturn]] void mismatch(const Where& where, const json& value, std::string_view want) {
  fail(where, "cannot decode " + kindOf(value) + " into " + std::string(want));
}

/// Reads the members of one JSON object into the fields of a record.
class Members {
 public:
  Members(const json& object, const Where& where) : object_(object), where_(where) {}

  /// Decodes the member named `key` into `field`; a missing or null member leaves it untouched.
  template <typename T>
  void operator()(std::string_view key, T& field) const;

 private:
  /// The member named exactly `key`, else one whose lower-cased name is `key`.
  const json* find(std::string_view key) const {
    if (const auto it = object_.find(key); it != object_.end()) return &*it;
    for (auto it = object_.begin(); it != object_.end(); ++it) {
      if (base::toLowerUnicode(it.key()) == key) return &it.value();
    }
    return nullptr;
  }

  const json& object_;
  const Where& where_;
};

void decodeValue(const json& value, std::string& out, const Where& where) {
  if (!value.is_string()) mismatch(where, value, "string");
  out = value.get_ref<const std::string&>();
}

void decodeValue(const json& value, bool& out, const Where& where) {
  if (!value.is_boolean()) mismatch(where, value, "boolean");
  out = value.get<bool>();
}

void decodeValue(const json& value, int64_t& out, const Where& where) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<uint64_t>();
    if (n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      fail(where, "cannot decode number " + value.dump() + " into integer");
    }
    out = static_cast<int64_t>(n);
  } else if (value.is_number_integer()) {
    out = value.get<int64_t>();
  } else if (value.is_number()) {
    fail(where, "cannot decode number " + value.dump() + " into integer");
  } else {
    mismatch(where, value, "integer");
  }
}

void decodeValue(const json& value, base::Timestamp& out, const Where& where) {
  if (!value.is_string()) mismatch(where, value, "time");
  try {
    out = base::parseRFC3339(value.get_ref<const std::string&>());
  } catch (const base::Error& e) {
    fail(where, e.what());
  }
}

template <typename T>
void decodeValue(const json& value, std::optional<T>& out, const Where& where) {
  out.emplace();
  decodeValue(value, *out, where);
}

template <typename T>
void decodeValue(const json& value, std::vector<T>& out, const Where& where) {
  if (!value.is_array()) mismatch(where, value, "list of " + std::string(kRecordName<T>));
  out.clear();
  out.reserve(value.size());
  for (const json& element : value) {
    out.emplace_back();
    if (!element.is_null()) decodeValue(element, out.back(), where);
  }
}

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

void describe(const Members& m, Repo& r) { m("full_name", r.FullName); }

void describe(const Members& m, IssuePR& r) {
  m("merged", r.Merged);
  m("html_url", r.HTMLURL);
}

void describe(const Members& m, Issue& r) {
  m("number", r.Number);
  m("title", r.Title);
  m("state", r.State);
  m("body", r.Body);
  m("user", r.User);
  m("assignee", r.Assignee);
  m("assignees", r.Assignees);
  m("labels", r.Labels);
  m("comments", r.Comments);
  m("created_at", r.CreatedAt);
  m("updated_at", r.UpdatedAt);
  m("closed_at", r.ClosedAt);
  m("pull_request", r.PullRequest);
  m("repository", r.Repository);
  m("html_url", r.HTMLURL);
}

void describe(const Members& m, Branch& r) {
  m("label", r.Label);
  m("ref", r.Ref);
  m("repo", r.Repo);
}

void describe(const Members& m, PullRequest& r) {
  m("number", r.Number);
  m("title", r.Title);
  m("state", r.State);
  m("body", r.Body);
  m("user", r.User);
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

void decodeValue(const json& value, DurationValue& out, const Where& where) {
  if (value.is_string()) {
    out.Text = value.get_ref<const std::string&>();
  } else if (value.is_number()) {
    out.Seconds.emplace();
    decodeValue(value, *out.Seconds, where);
  } else {
    mismatch(where, value, "duration");
  }
}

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
  m("issue", r.Issue);
}

void describe(const Members& m, RepoSearchResult& r) {
  m("ok", r.OK);
  m("data", r.Data);
}

void describe(const Members& m, ServerVersion& r) { m("version", r.Version); }

void describe(const Members& m, ContentEntry& r) {
  m("name", r.Name);
  m("path", r.Path);
  m("type", r.Type);
}

void describe(const Members& m, ReleaseAsset& r) {
  m("id", r.ID);
  m("name", r.Name);
  m("size", r.Size);
  m("download_count", r.DownloadCount);
  m("created_at", r.CreatedAt);
  m("uuid", r.UUID);
  m("browser_download_url", r.BrowserDownloadURL);
}

void describe(const Members& m, Release& r) {
  m("id", r.ID);
  m("tag_name", r.TagName);
  m("target_commitish", r.TargetCommitish);
  m("name", r.Name);
  m("body", r.Body);
  m("html_url", r.HTMLURL);
  m("draft", r.Draft);
  m("prerelease", r.Prerelease);
  m("created_at", r.CreatedAt);
  m("published_at", r.PublishedAt);
  m("author", r.Author);
  m("assets", r.Assets);
}

void describe(const Members& m, NotificationSubject& r) {
  m("title", r.Title);
  m("type", r.Type);
  m("state", r.State);
  m("url", r.URL);
  m("html_url", r.HTMLURL);
}

void describe(const Members& m, Notification& r) {
  m("id", r.ID);
  m("unread", r.Unread);
  m("pinned", r.Pinned);
  m("repository", r.Repository);
  m("subject", r.Subject);
  m("updated_at", r.UpdatedAt);
}

/// Any record: an object whose members are read by the record's describe().
template <typename T>
void decodeValue(const json& value, T& out, const Where& where) {
  static_assert(!kRecordName<T>.empty(), "not a decodable record");
  if (!value.is_object()) mismatch(where, value, kRecordName<T>);
  describe(Members(value, where), out);
}

template <typename T>
void Members::operator()(std::string_view key, T& field) const {
  const json* value = find(key);
  if (value == nullptr || value->is_null()) return;
  const Where inner{where_.record, where_.path.empty() ? std::string(key) : where_.path + "." + std::string(key)};
  decodeValue(*value, field, inner);
}

}  // namespace

template <typename T>
T decodeJSON(std::string_view body) {
  json document;
  try {
    document = json::parse(body);
  } catch (const json::exception& e) {
    throw base::Error(jsonErrorMessage(e));
  }
  T out{};
  if (!document.is_null()) decodeValue(document, out, Where{kRecordName<typename ListElement<T>::type>, ""});
  return out;
}

// Every record is decoded alone and as a list; the envelopes only alone.
#define VORL_DECODABLE(T)                                  \
  template T decodeJSON<T>(std::string_view);              \
  template std::vector<T> decodeJSON<std::vector<T>>(std::string_view);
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
VORL_DECODABLE(ReleaseAsset)
VORL_DECODABLE(Release)
VORL_DECODABLE(Notification)
#undef VORL_DECODABLE
template RepoSearchResult decodeJSON<RepoSearchResult>(std::string_view);
template ServerVersion decodeJSON<ServerVersion>(std::string_view);

}  // namespace vorl::api
