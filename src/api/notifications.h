#pragma once
// The notification threads of the token's user: the records and one request per operation.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"
#include "api/repo_ref.h"
#include "api/types.h"
#include "base/timefmt.h"

namespace vorl::api {

/// What a notification is about.
struct NotificationSubject {
  std::string Title;
  std::string Type;   ///< "Issue", "Pull", "Commit" or "Repository"
  std::string State;  ///< "open", "closed", "merged"; empty when the subject has none
  std::string URL;
  std::string HTMLURL;
  bool operator==(const NotificationSubject&) const = default;
};

/// One notification thread.
struct Notification {
  int64_t ID = 0;
  bool Unread = false;
  bool Pinned = false;
  api::Repo Repository;
  NotificationSubject Subject;
  base::Timestamp UpdatedAt;
  bool operator==(const Notification&) const = default;
};

/// How many threads are unread.
struct NotificationCount {
  int64_t New = 0;
  bool operator==(const NotificationCount&) const = default;
};

/// Which threads a listing asks for.
struct NotificationQuery {
  bool all = false;            ///< read ones too
  std::string subjectType;     ///< "issue", "pull", "commit", "repository"; empty: any
  int64_t limit = 0;
  int64_t page = 1;
};

/// GET the user's notification threads matching `query`.
Request listNotifications(const NotificationQuery& query);
/// GET the user's notification threads of the repository `repo` matching `query`.
Request listRepoNotifications(const RepoRef& repo, const NotificationQuery& query);
/// GET the number of unread threads (older servers answer 204 when there are none).
Request countUnreadNotifications();
/// GET thread `id`.
Request getNotification(std::string_view id);
/// PATCH thread `id` to read (the server answers 205 with the thread).
Request markNotificationRead(std::string_view id);
/// PUT every unread thread to read (the server answers 205 with the changed threads).
Request markAllNotificationsRead();

}  // namespace vorl::api
