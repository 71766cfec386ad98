/*
 * Builds a completion function that owns its copy of the list and filters it by case-sensitive
 * prefix at each call, so an empty word offers every value.
 */
#include "cli/fixed_completion.h"

#include <utility>

namespace vorl::cli {

cmd::CompletionFunc completeFixed(std::vector<std::string> values) {
  return [values = std::move(values)](cmd::Command&, const std::vector<std::string>&,
                                      const std::string& toComplete) {
    cmd::Completion completion{{}, cmd::DirectiveNoFileComp};
    for (const auto& value : values) {
      if (value.starts_with(toComplete)) completion.candidates.push_back(value);
    }
    return completion;
  };
}

}  // namespace vorl::cli
