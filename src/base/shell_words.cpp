/*
 * Splits a line into words in one left-to-right scan and, in the other direction, quotes a word
 * for a shell. The scan builds one current word from quoted and bare pieces until a blank or the
 * end of the line finishes it. inWord, not the text, decides whether a word exists.
 */
#include "base/shell_words.h"

#include <algorithm>

#include "base/error.h"

namespace vorl::base {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::vector<ShellWord> splitShellWords(std::string_view line) {
  std::vector<ShellWord> words;
  ShellWord word;
  bool inWord = false;  // a word has started, even an empty one ('' or "")
  std::size_t i = 0;
  // Resets the word even when nothing was pushed, so runs of blanks add no words and old offsets
  // never carry over.
  const auto finish = [&] {
    if (inWord) words.push_back(std::move(word));
    word = {};
    inWord = false;
  };
  while (i < line.size()) {
    const char c = line[i];
    if (isBlank(c)) {
      finish();
      ++i;
    } else if (c == '\'') {
      const std::size_t end = line.find('\'', i + 1);
      if (end == std::string_view::npos) throw Error("unterminated single quote");
      // Appends rather than finishes, so a'b'c is the single word abc; a $ in here is not
      // recorded.
      word.text.append(line.substr(i + 1, end - i - 1));
      inWord = true;
      i = end + 1;
    } else if (c == '"') {
      inWord = true;
      for (++i;; ++i) {
        if (i >= line.size()) throw Error("unterminated double quote");
        const char d = line[i];
        if (d == '"') break;
        if (d == '\\' && i + 1 < line.size()) {
          const char next = line[i + 1];
          // Inside double quotes a backslash escapes these only; a line break after it vanishes.
          if (next == '"' || next == '\\' || next == '$' || next == '`') {
            word.text += next;
            ++i;
            continue;
          }
          if (next == '\n') {
            ++i;
            continue;
          }
        }
        // The offset is taken before the append, so it points at the $ itself: a"$b" gives a$b
        // with offset 1.
        if (d == '$') word.dollars.push_back(word.text.size());
        word.text += d;
      }
      ++i;
    } else if (c == '\\') {
      if (i + 1 >= line.size()) throw Error("trailing backslash");
      // An escaped line break joins two lines, as in a shell.
      if (line[i + 1] != '\n') {
        // An escaped blank or $ becomes plain text here, without splitting the word or recording
        // an offset.
        word.text += line[i + 1];
        inWord = true;
      }
      i += 2;
    } else {
      if (c == '$') word.dollars.push_back(word.text.size());
      word.text += c;
      inWord = true;
      ++i;
    }
  }
  finish();
  return words;
}

std::string shellQuote(std::string_view word) {
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_-./:@%+=,#").find(c) != std::string_view::npos;
  };
  // An empty word needs quotes to exist at all, and a leading # would start a comment.
  if (!word.empty() && word.front() != '#' && std::all_of(word.begin(), word.end(), plain)) return std::string(word);
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so it closes, escapes and reopens them: it's
  // becomes 'it'\''s'.
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace vorl::base
