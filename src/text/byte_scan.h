// Scanning bytes quickly, and the rules of a legal UTF-8 sequence: the one
// copy that the plug-in and the reference host both compile in (header only,
// since the host links no plug-in code). Free functions without state; any
// thread may call them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The sixteen-byte scans below are compiled only where the compiler says the
// target has SSE2 (every x86-64, not every 32-bit x86); the word scans above
// them serve everywhere else and the tails shorter than a block.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Kelvo::bytescan {

// Words of eight bytes, each flagged by its high bit (0x80) in a mask. The
// flag of the lowest flagged byte is exact; flags above it may be set for
// bytes that do not match, so only the first one found is to be trusted.
inline constexpr std::uint64_t kEachByte = 0x0101010101010101u;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// The eight bytes at `at`, in machine order.
inline std::uint64_t loadWord(const void* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Flags every zero byte of `word`.
constexpr std::uint64_t zeroBytes(std::uint64_t word) { return (word - kEachByte) & ~word & kHighBits; }

// Flags every byte of `word` equal to `value`.
constexpr std::uint64_t bytesEqual(std::uint64_t word, std::uint8_t value) {
  return zeroBytes(word ^ (kEachByte * value));
}

// Flags every byte of `word` below `bound`. Requires: bound <= 0x80.
constexpr std::uint64_t bytesBelow(std::uint64_t word, std::uint8_t bound) {
  return (word - kEachByte * bound) & ~word & kHighBits;
}

// Flags every byte of `word` that is not ASCII (0x80 and above); all exact.
constexpr std::uint64_t nonAsciiBytes(std::uint64_t word) { return word & kHighBits; }

// Where a caller should look at single bytes: from `at`, whole words that lie
// before `limit` are passed over while `flags(word)` answers 0; the result is
// the first flagged byte of the first word that has one (on a big-endian
// machine that word's first byte), or the first byte of the tail shorter than
// a word. Never reads at or past `limit`. Requires: at <= limit.
template <typename Flags>
inline const std::uint8_t* skipUnflaggedWords(const std::uint8_t* at, const std::uint8_t* limit, Flags flags) {
  while (limit - at >= 8) {
    const std::uint64_t found = flags(loadWord(at));
    if (found != 0) {
      if constexpr (std::endian::native == std::endian::little) return at + std::countr_zero(found) / 8;
      return at;
    }
    at += 8;
  }
  return at;
}

#if defined(__SSE2__)
// As skipUnflaggedWords, sixteen bytes at a time: `flags` takes a block as an
// __m128i and answers a mask with bit i set for each flagged byte i. The
// result is the first flagged byte, or the first byte of the tail shorter
// than a block.
template <typename Flags>
inline const std::uint8_t* skipUnflaggedBlocks(const std::uint8_t* at, const std::uint8_t* limit, Flags flags) {
  while (limit - at >= 16) {
    const auto found = static_cast<unsigned>(flags(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))));
    if (found != 0) return at + std::countr_zero(found);
    at += 16;
  }
  return at;
}
#endif

// From `at`, passes over the bytes before `limit` that are ASCII (below
// 0x80). The result is at or before the first byte that is not: on it when
// that byte lies in a whole block or word (on a little-endian machine), else
// in the tail shorter than a word, from where the caller looks byte by byte.
inline const std::uint8_t* skipAscii(const std::uint8_t* at, const std::uint8_t* limit) {
#if defined(__SSE2__)
  at = skipUnflaggedBlocks(at, limit, [](__m128i block) { return _mm_movemask_epi8(block); });
#endif
  return skipUnflaggedWords(at, limit, nonAsciiBytes);
}

// From `at`, passes over the bytes before `limit` that are none of `a`, `b`
// and `c`. The result is at or before the first byte that is one of them,
// in the way skipAscii's is.
inline const std::uint8_t* skipBytesOtherThan(const std::uint8_t* at, const std::uint8_t* limit, std::uint8_t a,
                                              std::uint8_t b, std::uint8_t c) {
#if defined(__SSE2__)
  const __m128i blockA = _mm_set1_epi8(static_cast<char>(a));
  const __m128i blockB = _mm_set1_epi8(static_cast<char>(b));
  const __m128i blockC = _mm_set1_epi8(static_cast<char>(c));
  at = skipUnflaggedBlocks(at, limit, [&](__m128i block) {
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, blockA), _mm_cmpeq_epi8(block, blockB)),
                                          _mm_cmpeq_epi8(block, blockC)));
  });
#endif
  return skipUnflaggedWords(at, limit, [a, b, c](std::uint64_t word) {
    return bytesEqual(word, a) | bytesEqual(word, b) | bytesEqual(word, c);
  });
}

// Finds the bytes of one text that are `a`, `b` or `c`, one after another
// from its start on. Where SSE2 is there it looks at 64 bytes at once and
// keeps their answer for the calls that follow, so that a text of short
// lines costs one look per 64 bytes rather than one per line; elsewhere each
// call is a skipBytesOtherThan.
// The window's gain: open_bench BM_Open/1000000 took 162 ms (86 ms CPU)
// against 187 ms (95 ms CPU) with a skipBytesOtherThan per line (medians of
// three alternating rounds of five repetitions, a loaded 2-core machine).
class ByteFinder {
 public:
  ByteFinder(const std::uint8_t* start, std::uint8_t first, std::uint8_t second, std::uint8_t third)
      : text(start), a(first), b(second), c(third) {}

  // As skipBytesOtherThan(at, limit, a, b, c). Requires: `at` lies in the
  // text at or after the last result, and since the finder looked at the
  // bytes from there on, none has changed but from one of a, b, c to another.
  const std::uint8_t* skipTo(const std::uint8_t* at, const std::uint8_t* limit) {
#if defined(__SSE2__)
    for (;;) {
      const auto offset = static_cast<std::size_t>(at - text);
      if (offset - windowStart < 64) {
        const std::uint64_t ahead = window >> (offset - windowStart);
        if (ahead != 0) return at + std::countr_zero(ahead);
        at = text + windowStart + 64;
        continue;
      }
      if (limit - at < 64) break;
      windowStart = offset;
      window = 0;
      for (unsigned block = 0; block < 4; ++block) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * block));
        const __m128i found = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(a))),
                                                        _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(b)))),
                                           _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(c))));
        window |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(found))} << (16 * block);
      }
    }
#endif
    return skipBytesOtherThan(at, limit, a, b, c);
  }

 private:
  const std::uint8_t* text;
  std::uint8_t a;
  std::uint8_t b;
  std::uint8_t c;
  // The 64 bytes from offset windowStart in the text, bit i set when byte i
  // is one of a, b, c; a start no offset reaches while none was looked at.
  std::size_t windowStart = static_cast<std::size_t>(-1) - 64;
  std::uint64_t window = 0;
};

// The length of the legal UTF-8 sequence that `lead` begins: 1 for ASCII, 2
// to 4 for C2 to F4, and 0 for a byte that begins none (a continuation byte,
// C0 and C1, which only begin overlong forms, and F5 and above, which begin
// values above U+10FFFF).
constexpr std::uint32_t leadLength(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF5) return 4;
  return 0;
}

// Whether `second` may follow the lead byte `lead` (C2 to F4) in a legal sequence.
constexpr bool isLegalSecondByte(std::uint8_t lead, std::uint8_t second) {
  switch (lead) {
    case 0xE0:
      return second >= 0xA0 && second <= 0xBF;  // no overlong three-byte form
    case 0xED:
      return second >= 0x80 && second <= 0x9F;  // no surrogate
    case 0xF0:
      return second >= 0x90 && second <= 0xBF;  // no overlong four-byte form
    case 0xF4:
      return second >= 0x80 && second <= 0x8F;  // nothing above U+10FFFF
    default:
      return second >= 0x80 && second <= 0xBF;
  }
}

constexpr bool isContinuationByte(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The length in bytes, 1 to 4, of the legal UTF-8 sequence that begins at
// `first`, or 0 when the bytes before `end` do not begin with one: no
// overlong form, no surrogate, nothing above U+10FFFF, nothing cut off by the
// end. Requires: first < end.
constexpr std::uint32_t legalSequenceLength(const std::uint8_t* first, const std::uint8_t* end) {
  const std::uint32_t length = leadLength(first[0]);
  if (length <= 1) return length;
  if (static_cast<std::size_t>(end - first) < length || !isLegalSecondByte(first[0], first[1])) return 0;
  for (std::uint32_t k = 2; k < length; ++k) {
    if (!isContinuationByte(first[k])) return 0;
  }
  return length;
}

#if defined(__SSE2__)
// Judges whole blocks from `at`, which begins a sequence, as long as they
// hold nothing but ASCII and two-byte sequences (Latin, Greek, Cyrillic...),
// which is nearly every block of a subtitle file: then each continuation byte
// follows a lead byte C2 to DF and each such lead byte has one, which masks of
// the block tell at once. Returns where a sequence begins from which bytes
// are to be judged one sequence at a time (the first block that holds any
// other byte above ASCII, or the tail), or null when a block is ill-formed.
inline const std::uint8_t* skipTwoByteUtf8Blocks(const std::uint8_t* at, const std::uint8_t* end) {
  const __m128i continuationBits = _mm_set1_epi8(static_cast<char>(0xC0));
  const __m128i continuation = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i flipSign = _mm_set1_epi8(static_cast<char>(0x80));
  // The lead bytes C2 to DF with their sign flipped, so that signed
  // comparisons order them: above 0x41, below 0x60.
  const __m128i belowLeads = _mm_set1_epi8(0x41);
  const __m128i aboveLeads = _mm_set1_epi8(0x60);
  unsigned carry = 0;  // 1 when the byte before `at` is a lead byte
  while (end - at >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(block));
    const auto continuations =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(block, continuationBits), continuation)));
    const __m128i flipped = _mm_xor_si128(block, flipSign);
    const auto leads = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(flipped, belowLeads), _mm_cmplt_epi8(flipped, aboveLeads))));
    if ((high & ~(continuations | leads)) != 0) break;
    if ((((leads << 1) | carry) & 0xFFFFu) != continuations) return nullptr;
    carry = leads >> 15;
    at += 16;
  }
  return at - carry;
}
#endif

// True when all the bytes from `first` up to `end` are legal UTF-8 sequences,
// none cut off by the end; zero bytes are legal. Requires: first <= end.
inline bool isLegalUtf8(const std::uint8_t* first, const std::uint8_t* end) {
  const std::uint8_t* at = first;
  while (at < end) {
#if defined(__SSE2__)
    at = skipTwoByteUtf8Blocks(at, end);
    if (at == nullptr) return false;
    // At least the block that stopped the block scan goes one sequence at a time.
    const std::uint8_t* const until = end - at > 16 ? at + 16 : end;
#else
    const std::uint8_t* const until = end;
#endif
    while (at < until) {
      // Runs of ASCII many bytes at a time.
      at = skipAscii(at, end);
      if (at == end) return true;
      const std::uint32_t length = legalSequenceLength(at, end);
      if (length == 0) return false;
      at += length;
    }
  }
  return true;
}

// A signature that may begin a text file (a byte-order mark or its
// equivalent), the converter name of the encoding it declares, and whether
// that encoding is stateful: then its decoder must read the signature itself,
// since the signature sets the state that the bytes after it are read in.
struct Signature {
  std::string_view bytes;
  const char* name;
  bool stateful;
};

// Tried in this order: "UTF32-LE" before "UTF16-LE", so FF FE 00 00 is UTF-32.
inline constexpr Signature kSignatures[] = {
    {{"\x00\x00\xFE\xFF", 4}, "UTF32-BE", false},
    {{"\xFF\xFE\x00\x00", 4}, "UTF32-LE", false},
    {"\xFE\xFF", "UTF16-BE", false},
    {"\xFF\xFE", "UTF16-LE", false},
    {"\xEF\xBB\xBF", "UTF8", false},
    {"\x2B\x2F\x76\x38", "UTF7", true},
    {"\x2B\x2F\x76\x39", "UTF7", true},
    {"\x2B\x2F\x76\x2B", "UTF7", true},
    {"\x2B\x2F\x76\x2F", "UTF7", true},
    {"\x0E\xFE\xFF", "SCSU", true},
    {"\xFB\xEE\x28", "BOCU-1", true},
    {"\x84\x31\x95\x33", "GB-18030", false},
};

// The first signature of kSignatures that begins the `length` bytes at
// `text`, or null; bytes past `length` never match.
inline const Signature* findSignature(const std::uint8_t* text, std::size_t length) {
  if (text == nullptr) return nullptr;
  const std::string_view start(reinterpret_cast<const char*>(text), length);
  for (const Signature& signature : kSignatures) {
    if (start.starts_with(signature.bytes)) return &signature;
  }
  return nullptr;
}

}  // namespace Kelvo::bytescan
