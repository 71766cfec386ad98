#pragma once
// UTF-8 decoding and the Unicode character classes the program needs (white space, case,
// printability), independent of the process locale.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorl::base {

/// One decoded code point; `valid` is false for a byte that starts no valid sequence (size 1).
struct CodePoint {
  char32_t value = 0;
  std::size_t size = 1;
  bool valid = false;
};

/// Decodes the code point that starts at `pos` (which must be < s.size()).
CodePoint decodeAt(std::string_view s, std::size_t pos);
/// Appends the UTF-8 form of `cp` to `out`.
void appendUtf8(std::string& out, char32_t cp);
/// All code points of `s`; invalid bytes become U+FFFD.
std::u32string toCodePoints(std::string_view s);
/// Number of code points (an invalid byte counts as one).
std::size_t codePointCount(std::string_view s);

bool isSpace(char32_t cp);
bool isPrint(char32_t cp);
char32_t toLower(char32_t cp);
/// ASCII-only lower-casing, for protocol words (header names, signal names) that never fold
/// beyond ASCII.
char toLowerAscii(char c);
/// Whether `a` and `b` are equal when ASCII letters are compared without case.
bool equalFoldAscii(std::string_view a, std::string_view b);

/// `s` without leading and trailing Unicode white space.
std::string trimSpace(std::string_view s);
/// The words of `s` separated by runs of Unicode white space.
std::vector<std::string> splitFields(std::string_view s);
/// Unicode lower-casing, code point by code point.
std::string toLowerUnicode(std::string_view s);

}  // namespace vorl::base
