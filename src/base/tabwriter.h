#pragma once
// Aligns tab-separated cells into columns, in the manner of an elastic-tabstop writer: cells of
// a column block share one width, the last cell of a line is never padded, and text bracketed
// by 0xFF bytes counts toward a cell's width but the brackets themselves are dropped.
#include <ostream>
#include <string>
#include <string_view>

namespace vorl::base {

/// Buffers text and writes it aligned on flush(); cell width = code points + padding 2 (spaces).
class TabWriter {
 public:
  /// Byte that brackets escaped text (typically colour codes) inside a cell.
  static constexpr char kEscape = '\xff';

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
