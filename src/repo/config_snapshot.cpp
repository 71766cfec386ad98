/*
 * Runs git config once and keeps the matching entries in the order git printed them, so later
 * look-ups start no further process. The output of read goes through parse, and the look-ups scan
 * the stored entries linearly.
 */
#include "repo/config_snapshot.h"

#include "base/utf8.h"
#include "repo/git.h"

namespace vorl::repo {

ConfigSnapshot ConfigSnapshot::read(const std::string& dir, const std::string& pattern) {
  // Exit status 1 means no key matched: an empty snapshot, as is a git that cannot start.
  const base::ProcessResult r = runGit(dir, {"config", "-z", "--get-regexp", pattern});
  return r.ok() ? parse(r.out) : ConfigSnapshot();
}

ConfigSnapshot ConfigSnapshot::parse(std::string_view output) {
  std::vector<Entry> entries;
  while (!output.empty()) {
    const auto end = output.find('\0');
    const std::string_view record = output.substr(0, end);
    output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
    if (record.empty()) continue;
    // Only the first newline separates key from value, since a value may hold newlines itself:
    // "a.b\nx\ny" gives key "a.b" and value "x\ny".
    const auto nl = record.find('\n');
    if (nl == std::string_view::npos) {
      entries.emplace_back(std::string(record), "");
    } else {
      entries.emplace_back(std::string(record.substr(0, nl)), std::string(record.substr(nl + 1)));
    }
  }
  return ConfigSnapshot(std::move(entries));
}

std::string ConfigSnapshot::get(std::string_view key) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    // The comparison is exact, so `key` must be spelled as git prints it: "User.Name" does not
    // find "user.name".
    if (it->first == key) return base::trimSpace(it->second);
  }
  return {};
}

std::vector<std::string> ConfigSnapshot::all(std::string_view key) const {
  std::vector<std::string> values;
  for (const auto& [k, v] : entries_) {
    if (k == key) values.push_back(v);
  }
  return values;
}

std::string anyKeyPattern(const std::vector<std::string>& keys) {
  std::string pattern = "^(";
  // {"a", "b"} becomes "^(a|b)$"; without the group each anchor would bind to one alternative
  // only.
  for (std::size_t i = 0; i < keys.size(); ++i) pattern += (i == 0 ? "" : "|") + keys[i];
  return pattern + ")$";
}

}  // namespace vorl::repo
