/*
 * Builds notification requests without sending them, and maps the JSON members of the answers onto
 * the record structs. Both listings share listQuery and differ only in the path before it. The
 * decoding half pairs a recordName and a describe overload for each record, chosen by type.
 */
#include "api/notifications.h"

#include <map>

#include "api/path_segment.h"
#include "api/record_decoding.h"
#include "base/url.h"

namespace vorl::api {
namespace {

// The result starts with "?", so callers append it straight to a path that has no query yet.
std::string listQuery(const NotificationQuery& q) {
  std::map<std::string, std::string> query{{"limit", std::to_string(q.limit)}, {"page", std::to_string(q.page)}};
  // When unset, the key is left out rather than sent as "false".
  if (q.all) query["all"] = "true";
  if (!q.subjectType.empty()) query["subject-type"] = q.subjectType;
  return "?" + base::encodeQuery(query);
}

}  // namespace

Request listNotifications(const NotificationQuery& query) {
  return {"GET", "notifications" + listQuery(query), std::nullopt};
}

Request listRepoNotifications(const RepoRef& repo, const NotificationQuery& query) {
  return {"GET", repoPath(repo, "/notifications" + listQuery(query)), std::nullopt};
}

Request countUnreadNotifications() { return {"GET", "notifications/new", std::nullopt}; }

Request getNotification(std::string_view id) {
  return {"GET", "notifications/threads/" + segment("notification thread", id), std::nullopt};
}

// The new status travels in the query, so the PATCH has no body.
Request markNotificationRead(std::string_view id) {
  return {"PATCH", "notifications/threads/" + segment("notification thread", id) + "?to-status=read", std::nullopt};
}

Request markAllNotificationsRead() { return {"PUT", "notifications?to-status=read", std::nullopt}; }

namespace decoding {

// The tag argument carries only a type, so a name can be picked without a record object.
std::string_view recordName(Tag<NotificationSubject>) { return "NotificationSubject"; }
std::string_view recordName(Tag<Notification>) { return "Notification"; }
std::string_view recordName(Tag<NotificationCount>) { return "NotificationCount"; }

void describe(const Members& m, NotificationCount& r) { m("new", r.New); }

void describe(const Members& m, NotificationSubject& r) {
  m("title", r.Title);
  m("type", r.Type);
  m("state", r.State);
  m("url", r.URL);
  m("html_url", r.HTMLURL);
}

// "repository" and "subject" are nested records; the subject's members are listed in the overload
// above.
void describe(const Members& m, Notification& r) {
  m("id", r.ID);
  m("unread", r.Unread);
  m("pinned", r.Pinned);
  m("repository", r.Repository);
  m("subject", r.Subject);
  m("updated_at", r.UpdatedAt);
}

}  // namespace decoding

VORL_DECODABLE(Notification)
VORL_DECODABLE(NotificationCount)

}  // namespace vorl::api
