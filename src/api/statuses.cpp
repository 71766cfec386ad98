/*
 * Builds the request for a commit's combined status and maps the JSON of the answer to records.
 * The combined record holds a list of single reports, so decoding it relies on both descriptions
 * below.
 */
#include "api/statuses.h"

#include "api/path_segment.h"
#include "api/record_decoding.h"
#include "base/url.h"

namespace vorl::api {

// The name is escaped as one segment, so a branch such as "fix/login" cannot shift the "/status"
// part that follows.
Request getCombinedStatus(const RepoRef& repo, std::string_view sha) {
  // The server's page size holds 30 contexts unless asked for its maximum.
  return {"GET", repoPath(repo, "/commits/" + segment("commit", sha) + "/status?limit=50"), std::nullopt};
}

namespace decoding {

std::string_view recordName(Tag<CommitStatus>) { return "CommitStatus"; }
std::string_view recordName(Tag<CombinedStatus>) { return "CombinedStatus"; }

void describe(const Members& m, CommitStatus& r) {
  m("id", r.ID);
  m("status", r.Status);
  m("context", r.Context);
  m("description", r.Description);
  m("target_url", r.TargetURL);
  m("updated_at", r.UpdatedAt);
}

void describe(const Members& m, CombinedStatus& r) {
  m("state", r.State);
  m("sha", r.SHA);
  m("total_count", r.TotalCount);
  m("statuses", r.Statuses);
}

}  // namespace decoding

VORL_DECODABLE(CommitStatus)
VORL_DECODABLE_ALONE(CombinedStatus)

}  // namespace vorl::api
