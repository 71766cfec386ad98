/*
 * Prompts for one line and judges it by its words, comparing them exactly, case included. When
 * askLine can read nothing it returns an empty line, which has no words, so both matchers answer
 * false.
 */
#include "cli/ask/confirm.h"

#include <algorithm>

#include "base/utf8.h"

namespace vorl::cli {
namespace {

bool oneOf(std::string_view word, std::initializer_list<std::string_view> accepted) {
  return std::find(accepted.begin(), accepted.end(), word) != accepted.end();
}

}  // namespace

std::string askLine(std::ostream& out, std::istream& in, std::string_view question) {
  out << question;
  out.flush();
  std::string line;
  // A last line without a line break still counts: getline fails only when it extracts nothing.
  if (!std::getline(in, line)) return "";
  return line;
}

bool singleWordIn(std::string_view line, std::initializer_list<std::string_view> accepted) {
  const std::vector<std::string> words = base::splitFields(line);
  return words.size() == 1 && oneOf(words[0], accepted);
}

bool firstWordIn(std::string_view line, std::initializer_list<std::string_view> accepted) {
  const std::vector<std::string> words = base::splitFields(line);
  return !words.empty() && oneOf(words[0], accepted);
}

}  // namespace vorl::cli
