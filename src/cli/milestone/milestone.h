#pragma once
// Milestone lookup by title or id, and the due dates the milestone commands send.
#include <string>
#include <string_view>

#include "api/client.h"
#include "api/repo_ref.h"

namespace vorl::cli {

/// A decimal integer is an id fetched directly; any other text is matched exactly against the
/// titles of the first 50 milestones of all states ("milestone %q not found").
api::Milestone resolveMilestoneObj(api::Client& client, const api::RepoRef& repo, const std::string& text);

/// The "due_on" text of a "YYYY-MM-DD" date: midnight UTC in RFC 3339;
/// throws "invalid due date %q: expected YYYY-MM-DD".
std::string dueOnFromDate(std::string_view date);

}  // namespace vorl::cli
