#pragma once
// How deeply the JSON the program reads may nest: one limit for every reader, so that an
// answer nested without bound can neither exhaust the stack of a reader nor be re-indented
// into an output many times its size (each level indents every line inside it).
#include <cstddef>
#include <string_view>

#include "base/error.h"

namespace vorl::base {

/// Arrays and objects nested deeper than this are refused (the JSON library has no limit of
/// its own).
inline constexpr std::size_t kMaxJsonDepth = 512;

/// What every reader throws for a text nested deeper than kMaxJsonDepth; the JSON the program
/// reads is always a server's answer.
class JsonTooDeep : public Error {
 public:
  JsonTooDeep();
};

/// Throws JsonTooDeep when `text` opens more than kMaxJsonDepth arrays and objects inside each
/// other; nothing else about the text is checked. For readers that do not count levels
/// themselves (the JSON library, jq).
void checkJsonDepth(std::string_view text);

}  // namespace vorl::base
