#pragma once
// Writing a whole text to a stream with failures turned into errors.
#include <ostream>
#include <string_view>

namespace vorl::base {

/// Writes `text` to `out` and flushes it; throws base::Error when the stream fails.
void writeAll(std::ostream& out, std::string_view text);

}  // namespace vorl::base
