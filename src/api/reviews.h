#pragma once
// Pull-request reviews: the record the review list holds and the requests that list and create
// them. Pull-request numbers arrive checked and are escaped as path segments all the same.
#include <cstdint>
#include <string>
#include <string_view>

#include "api/client.h"
#include "api/repo_ref.h"
#include "api/types.h"
#include "base/timefmt.h"

namespace vorl::api {

/// A review, or a review request (state REQUEST_REVIEW, empty body) as the list also holds.
struct Review {
  int64_t ID = 0;
  api::User User;
  std::string State;  ///< APPROVED, REQUEST_CHANGES, COMMENT, PENDING or REQUEST_REVIEW
  std::string Body;
  std::string CommitID;
  bool Official = false;
  bool Dismissed = false;
  bool Stale = false;
  std::optional<base::Timestamp> SubmittedAt;
  std::string HTMLURL;
  bool operator==(const Review&) const = default;
};

/// The verdict a new review gives. The server takes exactly these three event names: any
/// other makes a hidden draft.
enum class ReviewEvent { Approve, RequestChanges, Comment };

/// The event's name on the wire: APPROVED, REQUEST_CHANGES or COMMENT.
std::string_view reviewEventName(ReviewEvent event);

/// GET the reviews of pull request `number`, in the server's order.
Request listReviews(const RepoRef& repo, std::string_view number);
/// POST a review of pull request `number` with `event` and `body`.
Request createReview(const RepoRef& repo, std::string_view number, ReviewEvent event,
                     const std::string& body);

}  // namespace vorl::api
