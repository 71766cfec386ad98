#pragma once
// Completion of flag values from a fixed list.
#include <string>
#include <vector>

#include "cmd/completion.h"

namespace vorl::cli {

/// Offers those of `values` that begin with the word being completed, in list order, without
/// file completion.
cmd::CompletionFunc completeFixed(std::vector<std::string> values);

}  // namespace vorl::cli
