#pragma once
// A repository reference as other records carry it: the full name alone.
#include <string>

#include "api/types.h"

namespace vorl::testing {

inline api::Repo repoNamed(std::string fullName) {
  api::Repo repo;
  repo.FullName = std::move(fullName);
  return repo;
}

}  // namespace vorl::testing
