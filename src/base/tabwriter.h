#pragma once
// Aligns tab-separated cells into columns, in the manner of an elastic-tabstop writer: cells of
// a column block share one width, the last cell of a line with text is never padded. Text
// bracketed by kVerbatim bytes (our colour codes) cannot split a cell and takes no width; the
// brackets are passed on for the terminal stream to remove. Widths are what the terminal
// shows (base::displayWidth): escape sequences none, wide characters two, control
// characters in caret notation.
#include <ostream>
#include <string>
#include <string_view>

#include "base/terminal_text.h"

namespace vorl::base {

/// Buffers text and writes it aligned on flush(); cell width = displayed width + padding 2 (spaces).
class TabWriter {
 public:
  /// Byte that brackets escaped text (our colour codes) inside a cell.
  static constexpr char kEscape = kVerbatim;

  /// A writer whose aligned text goes to `out`.
  explicit TabWriter(std::ostream& out);

  /// Appends `text`; lines end at '\n', cells at '\t'.
  void write(std::string_view text);
  /// Appends `text`, for chaining.
  TabWriter& operator<<(std::string_view text);

  /// Writes everything buffered (an unfinished last line too) aligned; throws base::Error
  /// when the stream fails.
  void flush();

 private:
  std::ostream& out_;
  std::string buffer_;
};

}  // namespace vorl::base
