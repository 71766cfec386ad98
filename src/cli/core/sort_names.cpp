/*
 * Translates sort names to server values through a fixed table; matching is exact, so "Created" or
 * an empty name gives nothing.
 */
#include "cli/core/sort_names.h"

#include <map>

namespace vorl::cli {

std::optional<std::string> serverSortValue(const std::string& name) {
  static const std::map<std::string, std::string> kTable = {
      {"created", "latest"}, {"updated", "recentupdate"}, {"comments", "mostcomment"}};
  const auto it = kTable.find(name);
  if (it == kTable.end()) return std::nullopt;
  return it->second;
}

}  // namespace vorl::cli
