/*
 * Splits command lines by shell quoting rules and quotes words for the way back. A split word
 * carries its text without the quotes, plus the offsets of those dollars in it that a shell would
 * expand. Quoting left open raises an error, and shellQuote is checked against splitShellWords so
 * that the two stay inverses.
 */
#include "base/shell_words.h"

#include <gtest/gtest.h>

#include "error_of.h"

namespace vorl::base {
namespace {

// Drops the dollar offsets, so that the splitting test compares text alone.
std::vector<std::string> texts(const std::vector<ShellWord>& words) {
  std::vector<std::string> out;
  for (const auto& w : words) out.push_back(w.text);
  return out;
}

// Quotes join what they touch, so mixed'single' is one word, and an empty pair still makes a word.
// Within double quotes a backslash is removed only before a character it can escape: \$ becomes $,
// but \n keeps both characters. A backslash before a line feed removes both.
TEST(ShellWords, SplitsAsAShellWould) {
  const struct {
    std::string line;
    std::vector<std::string> want;
  } cases[] = {
      {"", {}},
      {"  \t ", {}},
      {"pr list", {"pr", "list"}},
      {"  issue   list\t--state  all \n", {"issue", "list", "--state", "all"}},
      {"issue create --title 'Crash on start'", {"issue", "create", "--title", "Crash on start"}},
      {R"(a "b c" d)", {"a", "b c", "d"}},
      {R"(--title="two words")", {"--title=two words"}},
      {R"('' "")", {"", ""}},
      {R"(it\'s)", {"it's"}},
      {R"(a\ b)", {"a b"}},
      {R"("say \"hi\" \\ \$ \` \n")", {R"(say "hi" \ $ ` \n)"}},
      {R"('no \escapes "here"')", {R"(no \escapes "here")"}},
      {"mixed'single'\"double\"plain", {"mixedsingledoubleplain"}},
      {"joined\\\nline", {"joinedline"}},
      {"caf\xc3\xa9 \xe2\x9c\x93", {"caf\xc3\xa9", "\xe2\x9c\x93"}},
  };
  for (const auto& c : cases) EXPECT_EQ(texts(splitShellWords(c.line)), c.want) << c.line;
}

// Offsets count in the finished text, not in the line. For a'$'$ the text is a$$: the dollar at 1
// was in single quotes and is not marked, the one at 2 is.
TEST(ShellWords, MarksTheDollarsAShellWouldExpand) {
  const struct {
    std::string line;
    std::vector<ShellWord> want;
  } cases[] = {
      {"$1", {{"$1", {0}}}},
      {"--title=$2", {{"--title=$2", {8}}}},
      {R"("$1 and $2")", {{"$1 and $2", {0, 7}}}},
      {"'$1'", {{"$1", {}}}},
      {R"(\$1)", {{"$1", {}}}},
      {R"("\$1")", {{"$1", {}}}},
      {"a'$'$", {{"a$$", {2}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitShellWords(c.line), c.want) << c.line;
}

// In the third row the last quote is escaped, so it belongs to the text and the string stays open.
TEST(ShellWords, RefusesUnfinishedQuoting) {
  const struct {
    std::string line, error;
  } cases[] = {
      {"'open", "unterminated single quote"},
      {"say \"open", "unterminated double quote"},
      {R"("ends in \")", "unterminated double quote"},
      {"back\\", "trailing backslash"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf([&] { splitShellWords(c.line); }), c.error) << c.line;
}

// A # needs quotes only where it would start a comment, at the front of the word. A single quote
// cannot stand inside single quotes, so the word is closed, \' added, and the quotes opened again.
TEST(ShellWords, QuotesWhatAShellWouldSplitOrExpand) {
  const struct {
    std::string word, quoted;
  } cases[] = {
      {"dist/tool-1.0.tar.gz", "dist/tool-1.0.tar.gz"},
      {"a.bin#name.bin", "a.bin#name.bin"},
      {"#comment", "'#comment'"},
      {"two words", "'two words'"},
      {"it's", "'it'\\''s'"},
      {"$HOME", "'$HOME'"},
      {"", "''"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shellQuote(c.word), c.quoted) << c.word;
    // Splitting the quoted form must return the word, even the empty one: '' yields one empty
    // word, so at(0) exists.
    EXPECT_EQ(splitShellWords(shellQuote(c.word)).at(0).text, c.word) << c.word;
  }
}

}  // namespace
}  // namespace vorl::base
