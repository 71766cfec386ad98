#pragma once
// The message of the exception a call throws, for tests that compare error texts.
#include <exception>
#include <functional>
#include <string>

namespace vorl {

inline std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<no error>";
}

}  // namespace vorl
