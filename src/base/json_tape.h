#pragma once
// A JSON text checked in one pass and indexed without decoding it: each value and member name
// gets an entry with its kind and its place in the text, so that a reader can walk the
// document, skip what it does not need (a container in one step) and decode only the strings
// and numbers it reads. The text accepted is exactly what the JSON library (nlohmann::json)
// parses: RFC 8259 with well-formed UTF-8 in strings and finite numbers, a leading UTF-8 byte
// order mark allowed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorl::base {

class JsonTape {
 public:
  enum class Kind : std::uint8_t { Null, False, True, Unsigned, Negative, Float, String, Object, Array };

  /// One value or member name. Containers are followed by their members (name, value, name, ...)
  /// or elements; `next` is the entry after the whole value.
  struct Entry {
    std::uint32_t begin;  ///< first byte in the text (the opening quote or bracket)
    std::uint32_t end;    ///< one past the last byte (the closing quote or bracket)
    std::uint32_t next;
    Kind kind;
    bool escaped;  ///< a string with backslash escapes
  };

  /// The index of `text`, which must outlive it; nothing when `text` is not JSON (or is 4 GiB
  /// or longer). Throws JsonTooDeep (base/json_depth.h) for a text nested deeper than
  /// kMaxJsonDepth, met before anything wrong after it.
  static std::optional<JsonTape> index(std::string_view text);

  std::string_view text() const { return text_; }
  const Entry& operator[](std::uint32_t at) const { return entries_[at]; }
  /// The entry of the document's value.
  static constexpr std::uint32_t root() { return 0; }

  /// The value's text as written.
  std::string_view raw(std::uint32_t at) const {
    return text_.substr(entries_[at].begin, entries_[at].end - entries_[at].begin);
  }
  /// A string entry's characters with the escapes resolved.
  std::string string(std::uint32_t at) const;
  /// Whether the string entry at `at` is `value` (compared without building the decoded text
  /// when it has no escapes).
  bool stringEquals(std::uint32_t at, std::string_view value) const;

  /// Calls `f(entry)` for each element of the array at `at`, or `f(name, value)` for each
  /// member of the object at `at`, in the order of the text.
  template <typename F>
  void forEachElement(std::uint32_t at, F f) const {
    for (std::uint32_t i = at + 1; i < entries_[at].next; i = entries_[i].next) f(i);
  }
  template <typename F>
  void forEachMember(std::uint32_t at, F f) const {
    for (std::uint32_t i = at + 1; i < entries_[at].next; i = entries_[i + 1].next) f(i, i + 1);
  }
  /// The number of elements or members of the container at `at`.
  std::size_t size(std::uint32_t at) const;

 private:
  explicit JsonTape(std::string_view text) : text_(text) {}

  std::string_view text_;
  std::vector<Entry> entries_;

  friend class JsonTapeBuilder;
};

/// Calls `f(item)` with the text of each element of the JSON array `text`, as written; `null`
/// counts as an empty array when `nullIsEmpty`. The number of elements, or nothing when `text`
/// is not an array; throws as JsonTape::index.
template <typename F>
std::optional<std::size_t> forEachArrayItem(std::string_view text, bool nullIsEmpty, F f) {
  const std::optional<JsonTape> tape = JsonTape::index(text);
  if (!tape) return std::nullopt;
  const JsonTape::Kind kind = (*tape)[JsonTape::root()].kind;
  if (kind == JsonTape::Kind::Null && nullIsEmpty) return 0;
  if (kind != JsonTape::Kind::Array) return std::nullopt;
  std::size_t items = 0;
  tape->forEachElement(JsonTape::root(), [&](std::uint32_t at) {
    ++items;
    f(tape->raw(at));
  });
  return items;
}

}  // namespace vorl::base
