#pragma once
// How many terminal columns text takes: the one width rule of every table, redraw and
// progress line. Escape sequences take none (our colour codes between kVerbatim bytes, and
// CSI sequences), combining and zero-width characters none, wide (East Asian, emoji) two.
#include <cstddef>
#include <string>
#include <string_view>

namespace vorl::base {

/// Columns of one code point: 0, 1 or 2.
int codePointWidth(char32_t cp);

/// Columns `text` takes on a terminal (control characters as the text stream shows them: "^X").
std::size_t displayWidth(std::string_view text);

/// `text` itself when it takes at most `columns` columns, else its leading characters that
/// take at most `columns` columns with "…" (never a character cut in two).
std::string cutToWidth(std::string_view text, std::size_t columns);

/// The columns of the terminal on `fd`; 0 when it is not a terminal or does not say.
int terminalColumns(int fd);

}  // namespace vorl::base
