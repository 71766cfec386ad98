#pragma once
// Many configuration keys read by one git run: `git config -z --get-regexp` over the keys a
// command needs, kept in git's order so that "the last value wins" reads as git's own --get.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorl::repo {

class ConfigSnapshot {
 public:
  /// One entry: the key as git prints it (section and variable lower-cased, subsection as
  /// written) and its value; a key written without "=" has an empty value.
  using Entry = std::pair<std::string, std::string>;

  ConfigSnapshot() = default;
  explicit ConfigSnapshot(std::vector<Entry> entries) : entries_(std::move(entries)) {}

  /// Every entry seen from `dir` whose key matches the extended regular expression `pattern`.
  static ConfigSnapshot read(const std::string& dir, const std::string& pattern);
  /// Entries from the output of `git config -z --get-regexp`.
  static ConfigSnapshot parse(std::string_view output);

  /// The value `git config --get key` prints (the last one, trimmed), or empty.
  std::string get(std::string_view key) const;
  /// Every value of `key`, in order, untrimmed.
  std::vector<std::string> all(std::string_view key) const;
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

/// The extended regular expression for git config that matches any of `keys` exactly; each key
/// is a regular expression itself (already escaped).
std::string anyKeyPattern(const std::vector<std::string>& keys);

}  // namespace vorl::repo
