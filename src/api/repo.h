#pragma once
// Vocabulary of the repository endpoint operations of Client: issue filters, search answers
// and the search path.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "api/types.h"

namespace vorl::api {

/// A filter value of an issue listing; absent (monostate) and empty strings are left out.
using FilterValue = std::variant<std::monostate, std::string, int64_t, bool>;

/// Query key to value, for FetchIssuesWithFilters.
using IssueFilters = std::map<std::string, FilterValue>;

/// One page of an issue search and the server's total count (-1 when it sent none).
struct IssueSearch {
  std::vector<Issue> Issues;
  int64_t Total = -1;
};

/// One page of a repository search and the server's total count (-1 when it sent none).
struct RepoSearch {
  std::vector<Repo> Repos;
  int64_t Total = -1;
};

/// "repos/issues/search?" followed by the encoded `query`.
std::string SearchIssuesPath(const std::map<std::string, std::string>& query);

}  // namespace vorl::api
