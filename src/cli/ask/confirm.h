#pragma once
// Confirmations read from standard input before something is deleted.
#include <initializer_list>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace vorl::cli {

/// Writes `question` on `out` (no line break, flushed so it shows before the read) and reads
/// one line from `in`; empty at the end of input or on a read error.
std::string askLine(std::ostream& out, std::istream& in, std::string_view question);

/// Whether `line` holds exactly one word (split at white space) and it is one of `accepted`.
bool singleWordIn(std::string_view line, std::initializer_list<std::string_view> accepted);

/// Whether the first word of `line` is one of `accepted`; later words do not count.
bool firstWordIn(std::string_view line, std::initializer_list<std::string_view> accepted);

}  // namespace vorl::cli
