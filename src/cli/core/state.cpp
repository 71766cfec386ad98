/*
 * Keeps the process state in a function-local static, built on first use, and forms the version
 * line from its first argument.
 */
#include "cli/core/state.h"

#include <unistd.h>

#include "base/build_info.h"
#include "base/quote.h"

namespace vorl::cli {

ProcessState& processState() {
  static ProcessState state;
  return state;
}

namespace {

std::string executablePath() {
  std::string buf(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  // readlink cuts a long path silently and adds no terminator, so a completely filled buffer
  // counts as truncated and gives "?".
  if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return "?";
  buf.resize(static_cast<std::size_t>(n));
  return buf;
}

}  // namespace

std::string versionLine() {
  const auto& args = processState().args;
  std::string version(base::buildVersion());
  if (version.empty()) version = "unknown";
  const std::string name = base::baseName(args.empty() ? std::string() : args[0]);
  return name + " " + version + " " + executablePath() + "\n";
}

}  // namespace vorl::cli
