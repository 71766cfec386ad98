/*
 * Checks how control characters are made visible, removed or let through before text reaches a
 * terminal. escapeControls shows them in caret form, dropControls deletes them, and terminalText
 * escapes all but colour codes bracketed by verbatim(). TerminalStream applies the same rules to
 * text that arrives in pieces, so it has to hold back whatever the next write could still change.
 * terminalText on the whole line is the reference for its long-line test.
 */
#include "base/terminal_text.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vorl::base {
namespace {

// The letter after the caret is the byte with bit 0x40 flipped: 0x1b gives [ and 0x7f gives ?. A
// C1 control shows as its two-character ESC form: U+009B becomes ^[ followed by [, and U+0085
// becomes ^[E. A carriage return stays only directly before a line feed.
TEST(EscapeControls, CaretNotation) {
  const struct {
    const char* name;
    std::string in, want;
  } cases[] = {
      {"plain text and a multi-byte character", "caf\xc3\xa9 \xe2\x9c\x93", "caf\xc3\xa9 \xe2\x9c\x93"},
      {"ESC starts no sequence", "\x1b[2Jx", "^[[2Jx"},
      {"a clipboard write ends in BEL", "\x1b]52;c;aGk=\x07", "^[]52;c;aGk=^G"},
      {"NUL and US", std::string("a\0b\x1f", 4), "a^@b^_"},
      {"tab and line feed stay", "a\tb\nc", "a\tb\nc"},
      {"CR alone", "over\rwrite", "over^Mwrite"},
      {"CR before LF stays", "line\r\nnext\r", "line\r\nnext^M"},
      {"DEL", "a\x7f", "a^?"},
      {"C1 CSI as UTF-8", "\xc2\x9b" "31m", "^[[31m"},
      {"C1 next to a multi-byte character", "\xc3\xa9\xc2\x85\xc3\xa9", "\xc3\xa9^[E\xc3\xa9"},
      {"NBSP is printable", "\xc2\xa0", "\xc2\xa0"},
      {"a lone C1 byte outside valid UTF-8", "x\x9by", "x^[[y"},
      {"other invalid bytes pass", "x\xc3(y\xfe", "x\xc3(y\xfe"},
  };
  for (const auto& c : cases) EXPECT_EQ(escapeControls(c.in), c.want) << c.name;
}

// The count is of characters, not bytes: \xc2\x9b is two bytes but adds one. Unlike in
// escapeControls, a carriage return goes even before a line feed.
TEST(DropControls, KeepsOnlyLineFeedsAndTabs) {
  const struct {
    const char* name;
    std::string in, want;
    std::size_t dropped;
  } cases[] = {
      {"plain text", "caf\xc3\xa9\tok\nnext", "caf\xc3\xa9\tok\nnext", 0},
      {"an escape sequence loses its ESC", "\x1b[2Jx", "[2Jx", 1},
      {"BEL, backspaces and DEL", "a\x07" "b\b\bc\x7f", "abc", 4},
      {"every carriage return", "line\r\nover\rwrite", "line\noverwrite", 2},
      {"C1 as UTF-8 and as a lone byte", "\xc2\x9b" "31m\xc3\xa9x\x9by", "31m\xc3\xa9xy", 2},
      {"NUL", std::string("a\0b", 3), "ab", 1},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    // The call edits text in place, so it must come before the comparison below.
    EXPECT_EQ(dropControls(text), c.dropped) << c.name;
    EXPECT_EQ(text, c.want) << c.name;
  }
}

// Being bracketed is not enough: the run must consist of colour codes, or it is escaped like other
// text. Without a closing bracket the \xff stays in the output as an ordinary byte.
TEST(TerminalText, OnlyOurColourCodesPass) {
  const std::string red = "\x1b[31m", reset = "\x1b[0m";
  const struct {
    const char* name;
    std::string in, want;
  } cases[] = {
      {"bracketed colour codes pass, brackets go", verbatim(red) + "bug" + verbatim(reset), red + "bug" + reset},
      {"two codes in one bracket", verbatim("\x1b[48;2;1;2;3m\x1b[38;2;0;0;0m"), "\x1b[48;2;1;2;3m\x1b[38;2;0;0;0m"},
      {"a bracketed run that is not colour codes is escaped", verbatim("\x1b]0;title\x07"), "^[]0;title^G"},
      {"text around is escaped", "\x1b[2J" + verbatim(red) + "\x07", "^[[2J" + red + "^G"},
      {"an unmatched bracket is text", "a\xff\x1b[1m", "a\xff^[[1m"},
      {"empty brackets", verbatim(""), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(terminalText(c.in), c.want) << c.name;
}

TEST(TerminalStream, LineByLineAndOnFlush) {
  std::ostringstream target;
  {
    TerminalStream out(target);
    // The carriage return ends this write, so whether it stays or shows as ^M is open until the
    // next one brings its first byte.
    out << "first\r";
    out << "\nsecond " << verbatim("\x1b[1m") << "b";  // CR LF split across writes stays a pair
    // The finished line is out, while the start of the second waits for a line feed or a flush.
    EXPECT_EQ(target.str(), "first\r\n");
    out.flush();
    EXPECT_EQ(target.str(), "first\r\nsecond \x1b[1mb");
    out << "\x1b";
  }
  // The stream's destructor wrote the ESC that was still pending.
  EXPECT_EQ(target.str(), "first\r\nsecond \x1b[1mb^[");
}

// A line longer than the pieces the stream shows text in: it goes out before the line ends, and
// shows as the whole would, however it was written (characters, CR LF pairs and colour codes
// across the cuts).
TEST(TerminalStream, LongLinesInPieces) {
  // Each repeat ends in a carriage return that the next one's a follows, so it has to show as ^M
  // even when a cut falls between them.
  const std::string unit = "ab\xc3\xa9\r\x1b" + verbatim("\x1b[1m") + "\xc2\x85\xe4\xb8\xad\r";
  std::string line;
  while (line.size() < 150 * 1024) line += unit;
  // One write of everything, writes of seven bytes that can split characters and brackets, and
  // writes one byte longer than 64 KiB.
  for (const std::size_t size : {line.size(), std::size_t{7}, std::size_t{65537}}) {
    std::ostringstream target;
    {
      TerminalStream out(target);
      for (std::size_t at = 0; at < line.size(); at += size) out << std::string_view(line).substr(at, size);
      EXPECT_GT(target.str().size(), 64u * 1024) << size;  // shown before the line ended
      // The return held from the last repeat is followed by another return and so becomes ^M; the
      // new one forms a pair with the line feed.
      out << "\r\n";
    }
    EXPECT_EQ(target.str(), terminalText(line + "\r\n")) << size;
  }
}

}  // namespace
}  // namespace vorl::base
