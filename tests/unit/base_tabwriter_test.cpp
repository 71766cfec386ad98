/*
 * Checks how tab-separated cells are padded into columns, mostly as the text would appear on a
 * terminal. The writer measures displayed width, so it has to know about wide characters,
 * combining marks and the \xff brackets around colour codes. It holds text back until flush(),
 * because a later line can still widen a column. A failed target stream is reported from there as
 * an Error.
 */
#include "base/tabwriter.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/error.h"
#include "base/terminal_text.h"

namespace vorl::base {
namespace {

// What reaches the terminal: the writer's output through the terminal stream, which removes
// the brackets.
std::string aligned(std::string_view text) {
  std::ostringstream out;
  TerminalStream terminal(out);
  TabWriter writer(terminal);
  writer << text;
  // The order matters: the writer first hands its text to the terminal stream, which may itself
  // hold back an unfinished last line until its own flush.
  writer.flush();
  terminal.flush();
  return out.str();
}

// A column is as wide as its widest cell plus two blanks: with aaaa in it, a is followed by five.
// It lasts only over neighbouring lines that have the cell, so the line x ends it and the aa below
// starts at width 4. Text after a line's last tab is not padded. An escape from a server counts as
// it shows: ^[[1mab takes seven columns.
TEST(TabWriter, Aligns) {
  const struct {
    const char* name;
    std::string in, want;
  } cases[] = {
      {"displayed width, not bytes, makes the width",
       "ID\tTitle\tState\n1\t\xc3\x9cn\xc3\xaf""c\xc3\xb8""d\xc3\xa9\topen\n22\t中文标题\tclosed\n",
       "ID  Title     State\n1   \xc3\x9cn\xc3\xaf""c\xc3\xb8""d\xc3\xa9   open\n22  中文标题  closed\n"},
      {"our colour codes take no width; an escape in server text shows, and counts, as ^[",
       "\xff\x1b[1m\xff" "ab\xff\x1b[0m\xff\tx\nabcd\ty\n\x1b[1mab\tz\n",
       "\x1b[1m" "ab\x1b[0m       x\nabcd     y\n^[[1mab  z\n"},
      {"wide characters take two columns, combining marks none",
       "中文\t1\ne\xcc\x81t\xc3\xa9\t2\n\xf0\x9f\x9a\x80\t3\nabcdef\t4\n",
       "中文    1\ne\xcc\x81t\xc3\xa9     2\n\xf0\x9f\x9a\x80      3\nabcdef  4\n"},
      {"coloured wide cells", "\xff\x1b[1m\xff中\xff\x1b[0m\xff\tx\nabc\ty\n",
       "\x1b[1m中\x1b[0m   x\nabc  y\n"},
      {"tab and newline inside escaped text are text",
       "\xff" "a\tb\xff\tc\n\xff" "d\ne\xff\tf\n",
       "a\tb  c\nd\ne  f\n"},
      {"a line without tabs ends every block",
       "a\tb\tc\naaaa\tbbb\td\nx\naa\tb\n",
       "a     b    c\naaaa  bbb  d\nx\naa  b\n"},
      {"a line with fewer cells splits only the columns it lacks",
       "a\tbbbbbb\tc\naa\td\na\tb\tc\n",
       "a   bbbbbb  c\naa  d\na   b  c\n"},
      {"empty cells before text are padded, nothing after the last text",
       "\tx\nabc\t\n\t\ty\nab\t\t\n",
       "     x\nabc\n       y\nab\n"},
      {"the last line may lack its newline", "a\tb\nccc\td", "a    b\nccc  d"},
      {"blank lines are kept and split blocks", "a\tb\n\nccc\td\n", "a  b\n\nccc  d\n"},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(aligned(c.in), c.want) << c.name;
}

// Widths do not outlive a flush: the second a gets two blanks, not the five that aaaa would ask
// for.
TEST(TabWriter, FlushEmptiesTheBuffer) {
  std::ostringstream out;
  TabWriter writer(out);
  writer << "aaaa\tb\n";
  writer.flush();
  writer << "a\tb\n";
  writer.flush();
  EXPECT_EQ(out.str(), "aaaa  b\na  b\n");
}

TEST(TabWriter, FailedStreamIsAnError) {
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  TabWriter writer(out);
  // Stands outside the try, since the error is expected from flush() and not from taking in the
  // text.
  writer << "a\tb\n";
  try {
    writer.flush();
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "writing output: stream failed");
  }
}

}  // namespace
}  // namespace vorl::base
