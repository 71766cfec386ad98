#include "cli/state.h"

#include "cmd/command.h"

namespace vorl::cli {

ProcessState& processState() {
  static ProcessState state;
  return state;
}

bool jsonOutput() {
  const auto* root = processState().root;
  return root != nullptr && root->getBool("json");
}

std::string colorMode() {
  const auto* root = processState().root;
  return root != nullptr ? root->getString("color") : "auto";
}

bool debugEnabled() {
  const auto* root = processState().root;
  return root != nullptr && root->getBool("debug");
}

}  // namespace vorl::cli
