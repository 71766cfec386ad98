/*
 * Keeps the command layer's one shared state object, built on first call.
 */
#include "cli/state.h"

namespace vorl::cli {

ProcessState& processState() {
  static ProcessState state;
  return state;
}

}  // namespace vorl::cli
