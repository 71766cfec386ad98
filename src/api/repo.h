#pragma once
// Vocabulary of the repository endpoint operations of Client: issue filters and search answers.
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

struct HttpResponse;
/// The answer to an issue search: its issues and the "X-Total-Count" header.
IssueSearch issueSearchResult(const HttpResponse& response);

}  // namespace vorl::api
