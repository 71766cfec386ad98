/*
 * Adds context to an error on its way up without losing the child exit status it may carry.
 */
#include "base/error.h"

namespace vorl::base {

int exitStatusOf(const std::exception& e) {
  if (const auto* err = dynamic_cast<const Error*>(&e)) return err->exitStatus();
  return -1;
}

Error wrap(std::string_view step, const std::exception& cause) {
  std::string message(step);
  message += ": ";
  message += cause.what();
  return Error(message, exitStatusOf(cause));
}

}  // namespace vorl::base
