// The answer of `git credential fill`: any text yields a password or none, never more than
// the answer holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "repo/credential.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view answer(reinterpret_cast<const char*>(data), size);
  const std::string password = vorl::repo::passwordFromAnswer(answer);
  if (!password.empty() && answer.find(password) == std::string_view::npos) std::abort();
  if (password.find('\n') != std::string::npos) std::abort();
  return 0;
}
