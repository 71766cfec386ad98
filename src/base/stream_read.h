#pragma once
// Telling a failed read from the end of input.
#include <istream>

namespace vorl::base {

/// Whether a read from `in` failed rather than reaching the end of input. std::cin reads
/// through stdio, which keeps a failed read(2) in the C stream's error flag, not in badbit.
bool readFailed(const std::istream& in);

}  // namespace vorl::base
