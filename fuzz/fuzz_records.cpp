// Record decoding: any server body decodes into each record kind or fails with base::Error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "api/types.h"
#include "base/error.h"

namespace {

template <typename T>
void decode(std::string_view body) {
  try {
    (void)vorl::api::decodeJSON<T>(body);
  } catch (const vorl::base::Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorl::api;
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  decode<Issue>(body);
  decode<std::vector<Issue>>(body);
  decode<PullRequest>(body);
  decode<std::vector<Label>>(body);
  decode<std::vector<Milestone>>(body);
  decode<std::vector<Comment>>(body);
  decode<Repo>(body);
  decode<RepoSearchResult>(body);
  decode<std::vector<TrackedTime>>(body);
  decode<ServerVersion>(body);
  return 0;
}
