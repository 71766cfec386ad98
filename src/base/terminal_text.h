#pragma once
// Text bound for a terminal: control characters that arrive inside text (from a server, a file
// or the user) are shown in caret notation instead of being sent, so they cannot move the
// cursor, clear the screen or write the clipboard. Our own colour codes travel bracketed by
// kVerbatim bytes and are the only escape sequences that reach the terminal.
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace vorl::base {

/// Brackets a run of our own SGR colour sequences; the brackets never reach the terminal.
inline constexpr char kVerbatim = '\xff';

/// `s` between two kVerbatim bytes.
std::string verbatim(std::string_view s);

/// `text` with every control character in caret notation: C0 as ^@ ... ^_ (ESC is ^[), DEL as
/// ^?, C1 (U+0080-U+009F, or such a byte outside valid UTF-8) as ^[ and its 7-bit equivalent.
/// Tab and line feed stay; a carriage return stays only directly before a line feed.
std::string escapeControls(std::string_view text);

/// Removes from `text` what escapeControls would show in caret notation, and carriage returns
/// too: text bound for a server keeps only line feeds and tabs of the control characters.
/// Returns how many characters went.
std::size_t dropControls(std::string& text);

/// escapeControls outside kVerbatim brackets; a bracketed run that is our own colour codes
/// (one or more ESC [ digits/semicolons m) is kept as it is, any other run is escaped too.
/// The brackets are removed.
std::string terminalText(std::string_view text);

/// A stream buffer that passes everything written to it through terminalText, line by line,
/// into `target` (whole lines keep CR LF pairs and UTF-8 sequences together).
class TerminalTextBuf : public std::streambuf {
 public:
  explicit TerminalTextBuf(std::streambuf* target) : target_(target) {}
  ~TerminalTextBuf() override;

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool emit(std::string_view text);
  std::streambuf* target_;
  std::string pending_;  // the unfinished line
};

/// An output stream over TerminalTextBuf.
class TerminalStream : public std::ostream {
 public:
  explicit TerminalStream(std::ostream& target);
  ~TerminalStream() override;

 private:
  std::unique_ptr<TerminalTextBuf> buf_;
};

}  // namespace vorl::base
