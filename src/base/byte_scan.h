#pragma once
// Finding the next byte that needs attention in long runs of plain text, eight bytes at a time:
// the JSON scanners spend most of their time inside large strings (issue bodies).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vorl::base::bytes {

inline constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

/// The high bit of each byte of `word` that is zero. Exact for the lowest such byte; a byte
/// above it may be marked falsely, which the callers never look at.
constexpr std::uint64_t zeroBytes(std::uint64_t word) { return (word - kOnes) & ~word & kHighs; }
/// The high bit of each byte equal to `byte` (lowest exact, as above).
constexpr std::uint64_t bytesEqual(std::uint64_t word, unsigned char byte) { return zeroBytes(word ^ (kOnes * byte)); }
/// The high bit of each byte below `limit` (at most 0x80; lowest exact, as above).
constexpr std::uint64_t bytesBelow(std::uint64_t word, unsigned char limit) {
  return (word - kOnes * limit) & ~word & kHighs;
}

/// The first position in [p, end) where `special(word)` marks a byte of an 8-byte word, or the
/// position from which fewer than eight bytes are left; the caller checks the rest one by one.
template <typename Special>
inline const char* skipPlain(const char* p, const char* end, Special special) {
  static_assert(std::endian::native == std::endian::little, "byte order: the lowest marked byte comes first");
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if (const std::uint64_t marked = special(word)) return p + std::countr_zero(marked) / 8;
    p += 8;
  }
  return p;
}

}  // namespace vorl::base::bytes
