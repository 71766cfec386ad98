#pragma once
// Finding the next byte that needs attention in long runs of plain text, sixteen or eight bytes
// at a time: the JSON scanners spend most of their time inside large strings (issue bodies).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

/// The first position in [p, end) of a byte a JSON string cannot pass on unread: a control
/// character, one of `Stops`, and with `StopAtHighBytes` every byte of a multi-byte character;
/// `end` when there is none.
template <bool StopAtHighBytes, unsigned char... Stops>
inline const char* skipPlain(const char* p, const char* end) {
  static_assert(std::endian::native == std::endian::little, "byte order: the lowest marked byte comes first");
#if defined(__SSE2__)
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Compared as signed bytes, those from 0x80 up are negative: one comparison finds both
    // them and the control characters.
    __m128i hit = StopAtHighBytes ? _mm_cmplt_epi8(v, _mm_set1_epi8(0x20))
                                  : _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1f)), v);
    ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(Stops))))), ...);
    if (const int marked = _mm_movemask_epi8(hit)) return p + std::countr_zero(static_cast<unsigned>(marked));
    p += 16;
  }
#endif
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    std::uint64_t marked = bytesBelow(word, 0x20) | (StopAtHighBytes ? word & kHighs : 0);
    ((marked |= bytesEqual(word, Stops)), ...);
    // A byte from 0x80 up is never "below 0x20" (its own high bit is set): without
    // StopAtHighBytes such bytes pass.
    if (marked) return p + std::countr_zero(marked) / 8;
    p += 8;
  }
  for (; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || (StopAtHighBytes && c >= 0x80) || ((c == Stops) || ...)) return p;
  }
  return p;
}

}  // namespace vorl::base::bytes
