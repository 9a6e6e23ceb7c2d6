#include "text/unicode_decoders.h"

#include <cstring>

#include "text/byte_scan.h"
#include "text/converter_name.h"

namespace Kelvo {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

constexpr std::uint32_t encodedLength(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Writes `c` (at most U+10FFFF, no surrogate) as UTF-8 and returns the byte after it.
inline std::uint8_t* put(char32_t c, std::uint8_t* out) {
  if (c < 0x80) {
    *out++ = static_cast<std::uint8_t>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<std::uint8_t>(0xC0 | (c >> 6));
    *out++ = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<std::uint8_t>(0xE0 | (c >> 12));
    *out++ = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<std::uint8_t>(0xF0 | (c >> 18));
    *out++ = static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
  }
  return out;
}

// One character decoded from the start of the bytes, and how many bytes it took.
struct Step {
  char32_t character;
  std::size_t used;
};

constexpr bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// UTF-8: a legal sequence, else U+FFFD for the maximal ill-formed
// subsequence (a valid lead byte with the valid continuation bytes that
// follow it, or one byte). Requires: at < end.
Step utf8Step(const std::uint8_t* at, const std::uint8_t* end) {
  const std::uint32_t legal = bytescan::legalSequenceLength(at, end);
  if (legal == 1) return {at[0], 1};
  if (legal != 0) {
    char32_t value = at[0] & (0xFFu >> (legal + 1));
    for (std::uint32_t k = 1; k < legal; ++k) value = (value << 6) | (at[k] & 0x3Fu);
    return {value, legal};
  }
  const std::uint32_t expected = bytescan::leadLength(at[0]);
  std::size_t length = 1;
  while (length < expected && at + length < end &&
         (length == 1 ? bytescan::isLegalSecondByte(at[0], at[1]) : bytescan::isContinuationByte(at[length]))) {
    ++length;
  }
  return {kReplacement, length};
}

template <bool kLittle>
char32_t unit16At(const std::uint8_t* at) {
  return kLittle ? static_cast<char32_t>(at[0] | at[1] << 8) : static_cast<char32_t>(at[0] << 8 | at[1]);
}

// UTF-16: a unit, or a high surrogate with its low one. Requires: at < end.
template <bool kLittle>
Step utf16Step(const std::uint8_t* at, const std::uint8_t* end) {
  const auto left = static_cast<std::size_t>(end - at);
  if (left < 2) return {kReplacement, left};
  const char32_t first = unit16At<kLittle>(at);
  if (!isHighSurrogate(first)) return {isLowSurrogate(first) ? kReplacement : first, 2};
  // A high surrogate with an odd byte after it is one cut-off character.
  if (left == 3) return {kReplacement, 3};
  if (left == 2 || !isLowSurrogate(unit16At<kLittle>(at + 2))) return {kReplacement, 2};
  return {0x10000 + ((first - 0xD800) << 10) + (unit16At<kLittle>(at + 2) - 0xDC00), 4};
}

// UTF-32: one unit. Requires: at < end.
template <bool kLittle>
Step utf32Step(const std::uint8_t* at, const std::uint8_t* end) {
  const auto left = static_cast<std::size_t>(end - at);
  if (left < 4) return {kReplacement, left};
  const std::uint32_t value =
      kLittle ? (std::uint32_t{at[3]} << 24 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[1]} << 8 | at[0])
              : (std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3]);
  if (value > 0x10FFFF || isHighSurrogate(value) || isLowSurrogate(value)) return {kReplacement, 4};
  return {value, 4};
}

// Passes over whole blocks of UTF-16 units from `at` while every unit of a
// block is ASCII and the block lies before `limit`, handing each block to
// `ascii(block, units)`; returns where a block that is not all ASCII, or the
// tail, begins. Sixteen bytes at a time where SSE2 is there, eight elsewhere.
template <bool kLittle, typename Ascii>
const std::uint8_t* passAsciiUnits(const std::uint8_t* at, const std::uint8_t* limit, Ascii&& ascii) {
  // In a unit that is ASCII every bit but the low seven is clear: in memory,
  // the low byte below 0x80 and the high byte 0.
  constexpr std::uint64_t kNotAscii = kLittle ? 0xFF80FF80FF80FF80u : 0x80FF80FF80FF80FFu;
#if defined(__SSE2__)
  const __m128i notAscii = _mm_set1_epi64x(static_cast<long long>(kNotAscii));
  while (limit - at >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(block, notAscii), _mm_setzero_si128())) != 0xFFFF) return at;
    ascii(at, 8);
    at += 16;
  }
#endif
  while (limit - at >= 8 && (bytescan::loadWord(at) & kNotAscii) == 0) {
    ascii(at, 4);
    at += 8;
  }
  return at;
}

// Writes `units` ASCII UTF-16 units from `block` as their bytes.
template <bool kLittle>
std::uint8_t* putAsciiUnits(const std::uint8_t* block, std::size_t units, std::uint8_t* out) {
#if defined(__SSE2__)
  if (units == 8) {
    __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    if (!kLittle) lanes = _mm_srli_epi16(lanes, 8);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(lanes, lanes));
    return out + 8;
  }
#endif
  for (std::size_t i = 0; i < units; ++i) *out++ = block[2 * i + (kLittle ? 0 : 1)];
  return out;
}

// Writes the ASCII UTF-16 units from `at` as their bytes at `*out`, sixteen
// at a time, for as long as they are ASCII and lie before `limit`; returns
// where the others begin.
template <bool kLittle>
const std::uint8_t* putAsciiRun(const std::uint8_t* at, const std::uint8_t* limit, std::uint8_t*& out) {
#if defined(__SSE2__)
  constexpr std::uint64_t kNotAscii = kLittle ? 0xFF80FF80FF80FF80u : 0x80FF80FF80FF80FFu;
  const __m128i notAscii = _mm_set1_epi64x(static_cast<long long>(kNotAscii));
  while (limit - at >= 32) {
    __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
    const __m128i stray = _mm_and_si128(_mm_or_si128(first, second), notAscii);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(stray, _mm_setzero_si128())) != 0xFFFF) break;
    if (!kLittle) {
      first = _mm_srli_epi16(first, 8);
      second = _mm_srli_epi16(second, 8);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(first, second));
    out += 16;
    at += 32;
  }
#endif
  return passAsciiUnits<kLittle>(at, limit, [&out](const std::uint8_t* block, std::size_t units) {
    out = putAsciiUnits<kLittle>(block, units, out);
  });
}

// Where a piece's characters are taken up to: its end when it is the last,
// else a character that begins there might go on into the next piece, and
// the last three bytes (a UTF-8 or UTF-32 character, or a surrogate pair,
// less one byte) wait for it.
const std::uint8_t* limitOf(const std::uint8_t* at, const std::uint8_t* end, bool last) {
  if (last) return end;
  return end - at > 3 ? end - 3 : at;
}

// Measures or writes the characters that begin from `at` before `limit`, one
// at a time through `step(at, end)`; `take(character)` gets each. Returns
// where the next character begins.
template <typename StepFn, typename Take>
const std::uint8_t* eachCharacter(const std::uint8_t* at, const std::uint8_t* limit, const std::uint8_t* end,
                                  StepFn&& step, Take&& take) {
  while (at < limit) {
    const Step taken = step(at, end);
    take(taken.character);
    at += taken.used;
  }
  return at;
}

// The UTF-8 length of UTF-16 characters: whole blocks without a surrogate
// at once where SSE2 is there, the rest a character at a time.
template <bool kLittle>
const std::uint8_t* utf16Length(const std::uint8_t* at, const std::uint8_t* limit, const std::uint8_t* end,
                                std::uint64_t& length) {
  const auto character = [&length](char32_t c) { length += encodedLength(c); };
#if defined(__SSE2__)
  const __m128i from80 = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i from800 = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i surrogates = _mm_set1_epi16(static_cast<short>(0xD800));
  // Per lane, the units below U+0080 and below U+0800, counted in 16 bits
  // for at most kRound blocks at a time.
  constexpr int kRound = 0x7FFF;
  while (limit - at >= 16) {
    __m128i below = _mm_setzero_si128();
    int blocks = 0;
    for (; blocks < kRound && limit - at >= 16; ++blocks) {
      __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      if (!kLittle) units = _mm_or_si128(_mm_slli_epi16(units, 8), _mm_srli_epi16(units, 8));
      const __m128i upper = _mm_and_si128(units, from800);
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(upper, surrogates)) != 0) {
        // A block with a surrogate goes a character at a time up to its end;
        // a pair may reach into the next block.
        at = eachCharacter(
            at, at + 16, end, [](const std::uint8_t* a, const std::uint8_t* e) { return utf16Step<kLittle>(a, e); },
            character);
        continue;
      }
      // Three bytes a unit, less one below U+0800 and another below U+0080.
      length += 24;
      below = _mm_sub_epi16(below, _mm_cmpeq_epi16(upper, _mm_setzero_si128()));
      below = _mm_sub_epi16(below, _mm_cmpeq_epi16(_mm_and_si128(units, from80), _mm_setzero_si128()));
      at += 16;
    }
    std::uint16_t lanes[8];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), below);
    for (const std::uint16_t lane : lanes) length -= lane;
  }
#endif
  at = passAsciiUnits<kLittle>(at, limit, [&length](const std::uint8_t*, std::size_t units) { length += units; });
  return eachCharacter(
      at, limit, end, [](const std::uint8_t* a, const std::uint8_t* e) { return utf16Step<kLittle>(a, e); }, character);
}

// Writes the eight units at `at`, none of them a surrogate, as UTF-8. Units
// below U+0800, nearly all of a text in any alphabet, are written as two
// bytes of which the second is kept only when the unit needs it; the next
// unit's bytes overwrite it otherwise, and the last unit is written exactly.
template <bool kLittle>
std::uint8_t* putEightUnits(const std::uint8_t* at, std::uint8_t* out) {
  for (int k = 0; k < 8; ++k, at += 2) {
    const char32_t unit = unit16At<kLittle>(at);
    if (unit < 0x800 && k < 7) {
      // Without a branch on the length, which a text of mixed letters cannot predict.
      const std::uint32_t two = unit >= 0x80 ? 1 : 0;
      const std::uint32_t lead = unit ^ ((unit ^ (0xC0 | (unit >> 6))) & (0u - two));
      out[0] = static_cast<std::uint8_t>(lead);
      out[1] = static_cast<std::uint8_t>(0x80 | (unit & 0x3F));
      out += 1 + two;
    } else {
      out = put(unit, out);
    }
  }
  return out;
}

// Whether any of the eight units at `at` is a surrogate.
template <bool kLittle>
bool holdsSurrogate(const std::uint8_t* at) {
#if defined(__SSE2__)
  // In memory, a surrogate's high byte is D8 to DF: its top five bits 11011.
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i highBytes = kLittle ? _mm_srli_epi16(bytes, 8) : _mm_and_si128(bytes, _mm_set1_epi16(0xFF));
  return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(highBytes, _mm_set1_epi16(0xF8)), _mm_set1_epi16(0xD8))) != 0;
#else
  for (int k = 0; k < 8; ++k) {
    if ((at[2 * k + (kLittle ? 1 : 0)] & 0xF8) == 0xD8) return true;
  }
  return false;
#endif
}

template <bool kLittle>
const std::uint8_t* utf16Into(const std::uint8_t* at, const std::uint8_t* limit, const std::uint8_t* end,
                              std::uint8_t*& out) {
  const auto character = [&out](char32_t c) { out = put(c, out); };
  while (at < limit) {
    at = putAsciiRun<kLittle>(at, limit, out);
    // The block that stopped the pass: without a surrogate, unit by unit;
    // else a character at a time, as is the tail.
    if (limit - at >= 16 && !holdsSurrogate<kLittle>(at)) {
      out = putEightUnits<kLittle>(at, out);
      at += 16;
      continue;
    }
    at = eachCharacter(
        at, limit - at > 16 ? at + 16 : limit, end,
        [](const std::uint8_t* a, const std::uint8_t* e) { return utf16Step<kLittle>(a, e); }, character);
  }
  return at;
}

// UTF-8 passes as it is where it is legal: runs of ASCII are taken many at a
// time, and each ill-formed subsequence becomes U+FFFD.
const std::uint8_t* utf8Length(const std::uint8_t* at, const std::uint8_t* limit, const std::uint8_t* end,
                               std::uint64_t& length) {
  while (at < limit) {
    const std::uint8_t* const ascii = bytescan::skipAscii(at, limit);
    length += static_cast<std::uint64_t>(ascii - at);
    at = ascii;
    if (at == limit) break;
    const Step step = utf8Step(at, end);
    length += encodedLength(step.character);
    at += step.used;
  }
  return at;
}

const std::uint8_t* utf8Into(const std::uint8_t* at, const std::uint8_t* limit, const std::uint8_t* end,
                             std::uint8_t*& out) {
  while (at < limit) {
    const std::uint8_t* const ascii = bytescan::skipAscii(at, limit);
    std::memcpy(out, at, static_cast<std::size_t>(ascii - at));
    out += ascii - at;
    at = ascii;
    if (at == limit) break;
    const Step step = utf8Step(at, end);
    out = put(step.character, out);
    at += step.used;
  }
  return at;
}

}  // namespace

std::optional<UnicodeForm> unicodeFormNamed(std::string_view name) {
  struct Named {
    std::string_view name;
    UnicodeForm form;
  };
  static constexpr Named kForms[] = {
      {"UTF-8", UnicodeForm::kUtf8},       {"UTF-16LE", UnicodeForm::kUtf16Le}, {"UTF-16BE", UnicodeForm::kUtf16Be},
      {"UTF-32LE", UnicodeForm::kUtf32Le}, {"UTF-32BE", UnicodeForm::kUtf32Be},
  };
  for (const Named& named : kForms) {
    if (converterNamesMatch(name, named.name)) return named.form;
  }
  return std::nullopt;
}

std::size_t measurePiece(UnicodeForm form, const std::uint8_t* text, std::size_t length, bool last,
                         std::uint64_t* decoded) {
  const std::uint8_t* const end = text + length;
  const std::uint8_t* const limit = limitOf(text, end, last);
  const auto counter = [decoded](char32_t c) { *decoded += encodedLength(c); };
  const std::uint8_t* at = text;
  switch (form) {
    case UnicodeForm::kUtf8:
      // Legal UTF-8, nearly every text named so, is measured by its bytes.
      if (last && bytescan::isLegalUtf8(text, end)) {
        *decoded += length;
        return length;
      }
      at = utf8Length(text, limit, end, *decoded);
      break;
    case UnicodeForm::kUtf16Le:
      at = utf16Length<true>(text, limit, end, *decoded);
      break;
    case UnicodeForm::kUtf16Be:
      at = utf16Length<false>(text, limit, end, *decoded);
      break;
    case UnicodeForm::kUtf32Le:
      at = eachCharacter(
          text, limit, end, [](const std::uint8_t* a, const std::uint8_t* e) { return utf32Step<true>(a, e); },
          counter);
      break;
    case UnicodeForm::kUtf32Be:
      at = eachCharacter(
          text, limit, end, [](const std::uint8_t* a, const std::uint8_t* e) { return utf32Step<false>(a, e); },
          counter);
      break;
  }
  return static_cast<std::size_t>(at - text);
}

std::size_t decodePiece(UnicodeForm form, const std::uint8_t* text, std::size_t length, bool last, std::uint8_t** out) {
  const std::uint8_t* const end = text + length;
  const std::uint8_t* const limit = limitOf(text, end, last);
  const auto writer = [out](char32_t c) { *out = put(c, *out); };
  const std::uint8_t* at = text;
  switch (form) {
    case UnicodeForm::kUtf8:
      at = utf8Into(text, limit, end, *out);
      break;
    case UnicodeForm::kUtf16Le:
      at = utf16Into<true>(text, limit, end, *out);
      break;
    case UnicodeForm::kUtf16Be:
      at = utf16Into<false>(text, limit, end, *out);
      break;
    case UnicodeForm::kUtf32Le:
      at = eachCharacter(
          text, limit, end, [](const std::uint8_t* a, const std::uint8_t* e) { return utf32Step<true>(a, e); }, writer);
      break;
    case UnicodeForm::kUtf32Be:
      at = eachCharacter(
          text, limit, end, [](const std::uint8_t* a, const std::uint8_t* e) { return utf32Step<false>(a, e); },
          writer);
      break;
  }
  return static_cast<std::size_t>(at - text);
}

std::uint64_t decodedLength(UnicodeForm form, const std::uint8_t* text, std::size_t length) {
  std::uint64_t decoded = 0;
  measurePiece(form, text, length, true, &decoded);
  return decoded;
}

void decodeInto(UnicodeForm form, const std::uint8_t* text, std::size_t length, std::uint8_t* out) {
  decodePiece(form, text, length, true, &out);
}

}  // namespace Kelvo
