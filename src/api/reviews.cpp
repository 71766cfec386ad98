/*
 * Builds the requests that list and create pull request reviews, and maps the JSON members of a
 * review to its record. Both requests share one path helper, so the pull request number is escaped
 * in a single place.
 */
#include "api/reviews.h"

#include "api/path_segment.h"
#include "api/record_decoding.h"
#include "base/url.h"

namespace vorl::api {
namespace {

std::string reviewsPath(const RepoRef& repo, std::string_view number) {
  return repoPath(repo, "/pulls/" + segment("pull request number", number) + "/reviews");
}

}  // namespace

std::string_view reviewEventName(ReviewEvent event) {
  switch (event) {
    case ReviewEvent::Approve:
      return "APPROVED";
    case ReviewEvent::RequestChanges:
      return "REQUEST_CHANGES";
    // Comment leaves the switch for the return below, which also covers a value outside the
    // enumerators.
    case ReviewEvent::Comment:
      break;
  }
  return "COMMENT";
}

Request listReviews(const RepoRef& repo, std::string_view number) {
  // A single request asks for up to 50 reviews; no page parameter is sent.
  return {"GET", reviewsPath(repo, number) + "?limit=50", std::nullopt};
}

Request createReview(const RepoRef& repo, std::string_view number, ReviewEvent event,
                     const std::string& body) {
  // The body member is sent even when the text is empty.
  return {"POST", reviewsPath(repo, number),
          nlohmann::json{{"event", reviewEventName(event)}, {"body", body}}};
}

namespace decoding {

std::string_view recordName(Tag<Review>) { return "PullReview"; }

void describe(const Members& m, Review& r) {
  m("id", r.ID);
  m("user", r.User);
  m("state", r.State);
  m("body", r.Body);
  m("commit_id", r.CommitID);
  m("official", r.Official);
  m("dismissed", r.Dismissed);
  m("stale", r.Stale);
  m("submitted_at", r.SubmittedAt);
  m("html_url", r.HTMLURL);
}

}  // namespace decoding

VORL_DECODABLE(Review)

}  // namespace vorl::api
