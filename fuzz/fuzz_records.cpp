// Record decoding: any server body decodes into each record kind or fails with base::Error, and
// reading it from the index of its text gives the records (or the failure) that reading it
// from the JSON library's whole document gives; so do both ways with members left unread (the
// listings' records).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "api/types.h"
#include "base/error.h"
#include "base/json_depth.h"

namespace {

template <typename T>
void decode(std::string_view body, vorl::api::SkippedMembers skipped = {}) {
  using namespace vorl::api;
  std::optional<T> reference;
  try {
    reference = decodeJSONDocument<T>(body, skipped);
  } catch (const vorl::base::Error&) {
  }
  std::optional<T> indexed;
  try {
    indexed = decodeJSONIndexed<T>(body, skipped);
  } catch (const vorl::base::JsonTooDeep&) {
    if (reference) std::abort();  // a depth the one way refuses, the other must too
  }
  if (indexed.has_value() != reference.has_value() || (indexed && !(*indexed == *reference))) std::abort();
  try {
    (void)decodeJSON<T>(body, skipped);
  } catch (const vorl::base::Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorl::api;
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  decode<Issue>(body);
  decode<std::vector<Issue>>(body);
  decode<std::vector<Issue>>(body, kUnlisted);
  decode<std::vector<PullRequest>>(body, kUnlisted);
  decode<PullRequest>(body);
  decode<std::vector<Label>>(body);
  decode<std::vector<Milestone>>(body);
  decode<std::vector<Comment>>(body);
  decode<Repo>(body);
  decode<RepoSearchResult>(body);
  decode<std::vector<TrackedTime>>(body);
  decode<ServerVersion>(body);
  decode<Stopwatch>(body);
  return 0;
}
