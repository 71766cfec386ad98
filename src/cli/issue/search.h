#pragma once
// `issue search`: keywords in issue and pull-request titles and bodies, across the server's
// repositories or inside one.
#include <cstdint>
#include <string>

#include "api/client.h"
#include "cmd/command.h"

namespace vorl::cli {

struct IssueSearchOptions {
  std::string type = "issues";
  std::string state = "open";
  bool assigned = false;
  bool created = false;
  std::string owner;
  std::string repo;  ///< "name" (with owner) or "owner/name"
  int64_t limit = 20;
  int64_t page = 1;
};

/// The flags of `issue search`, bound to `o`.
void addIssueSearchFlags(cmd::Command& c, IssueSearchOptions& o);

/// The search request for the keywords `query`; throws on a bad flag value or combination, in
/// the order type, state, limit, page, then the --owner/--repo checks.
api::Request issueSearchRequest(const IssueSearchOptions& o, const std::string& query);

}  // namespace vorl::cli
