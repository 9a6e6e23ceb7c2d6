#include "text/single_byte_pages.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <mutex>

#include "text/byte_scan.h"
#include "text/converter_name.h"
#include "text/ucnv_library.h"

namespace Kelvo {

namespace {

// The code pages of code_page_candidates.inc; only its single-byte rows get a table.
struct Candidate {
  const char* name;
  const char* languages;
  bool singleByte;
  const char* superset = nullptr;
};
constexpr Candidate kCandidates[] = {
#include "text/code_page_candidates.inc"
};
constexpr std::size_t kCandidateCount = std::size(kCandidates);

// Each candidate's table, made the first time its page is needed.
struct Slot {
  std::once_flag made;
  bool usable = false;
  SingleBytePage page;
};
Slot slots[kCandidateCount];

// Bytes are judged a block at a time: sixteen where SSE2 is there, else eight.
#if defined(__SSE2__)
constexpr std::size_t kBlockBytes = 16;
#else
constexpr std::size_t kBlockBytes = 8;
#endif

// The length of the block at `at` when all of its bytes are ASCII and it lies
// before `end`, else 0.
std::size_t asciiBlock(const std::uint8_t* at, const std::uint8_t* end) {
  if (static_cast<std::size_t>(end - at) < kBlockBytes) return 0;
#if defined(__SSE2__)
  return _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))) == 0 ? kBlockBytes : 0;
#else
  return bytescan::nonAsciiBytes(bytescan::loadWord(at)) == 0 ? kBlockBytes : 0;
#endif
}

// ICU's reading of `count` bytes through `decoder` in one flushed call, into
// `units` (room for `capacity`); the number of units, or -1 on an error.
long readBytes(const Quarnel::OpenConverter& decoder, const std::uint8_t* bytes, std::size_t count, char16_t* units,
               std::size_t capacity) {
  Quarnel::UChar* target = units;
  const char* source = reinterpret_cast<const char*>(bytes);
  Quarnel::UErrorCode status = Quarnel::kUZeroError;
  decoder.icu.toUnicode(decoder.converter, &target, units + capacity, &source, source + count, nullptr, 1, &status);
  if (Quarnel::isFailure(status) || source != reinterpret_cast<const char*>(bytes) + count) return -1;
  return static_cast<long>(target - units);
}

}  // namespace

bool SingleBytePage::readFromIcu(const char* name) {
  const Quarnel::UCNVLibrary& icu = *Quarnel::UCNVLibrary::instance();
  const Quarnel::OpenConverter decoder(icu, name);
  const Quarnel::OpenConverter encoder(icu, "utf8");
  if (decoder.converter == nullptr || encoder.converter == nullptr) return false;
  std::uint8_t every[256];
  for (unsigned byte = 0; byte < 256; ++byte) {
    every[byte] = static_cast<std::uint8_t>(byte);
    char16_t unit[4];
    if (readBytes(decoder, &every[byte], 1, unit, std::size(unit)) != 1) return false;
    units[byte] = unit[0];
    // The unit's UTF-8 as ICU's encoder writes it.
    char bytes[8];
    char* target = bytes;
    const Quarnel::UChar* source = unit;
    Quarnel::UErrorCode status = Quarnel::kUZeroError;
    icu.fromUnicode(encoder.converter, &target, bytes + sizeof bytes, &source, unit + 1, nullptr, 1, &status);
    const auto length = static_cast<std::size_t>(target - bytes);
    if (Quarnel::isFailure(status) || length == 0 || length > 3) return false;
    std::memcpy(entries[byte], bytes, length);
    entries[byte][kLengthAt] = static_cast<std::uint8_t>(length);
    mostBytes = std::max(mostBytes, entries[byte][kLengthAt]);
  }
  // A converter that reads a byte by what comes before it is no single-byte one.
  char16_t run[256 * 2];
  if (readBytes(decoder, every, sizeof every, run, std::size(run)) != 256 ||
      std::memcmp(run, units, sizeof units) != 0) {
    return false;
  }
  asciiAsItIs = true;
  for (unsigned byte = 0; byte < 0x80; ++byte) asciiAsItIs = asciiAsItIs && units[byte] == byte;
  lengthAboveBF = entries[0xC0][kLengthAt];
  for (unsigned byte = 0xC0; byte < 0x100; ++byte) {
    if (entries[byte][kLengthAt] != lengthAboveBF) lengthAboveBF = 0;
  }
  return true;
}

std::uint64_t SingleBytePage::decodedLength(const std::uint8_t* text, std::size_t length) const {
  const std::uint8_t* at = text;
  const std::uint8_t* const end = text + length;
  std::uint64_t decoded = 0;
#if defined(__SSE2__)
  if (asciiAsItIs && lengthAboveBF != 0) {
    // Sixteen bytes count sixteen, and more for each byte beyond ASCII: the
    // length of C0 to FF less one, summed for the block at once, and each of
    // the rarer 80 to BF its own.
    const __m128i zero = _mm_setzero_si128();
    __m128i beyondAscii = zero;  // two sums of the bytes beyond ASCII
    while (end - at >= 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i high = _mm_cmplt_epi8(block, zero);
      beyondAscii = _mm_add_epi64(beyondAscii, _mm_sad_epu8(_mm_and_si128(high, _mm_set1_epi8(1)), zero));
      // As signed bytes, 80 to BF are those below C0.
      auto lower = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(block, _mm_set1_epi8(-64))));
      for (; lower != 0; lower &= lower - 1) {
        decoded += entries[at[std::countr_zero(lower)]][kLengthAt] - lengthAboveBF;
      }
      decoded += 16;
      at += 16;
    }
    std::uint64_t sums[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums), beyondAscii);
    decoded += (sums[0] + sums[1]) * (lengthAboveBF - 1u);
  }
#endif
  while (end - at >= static_cast<std::ptrdiff_t>(kBlockBytes)) {
    // A block of ASCII counts a byte each, at once; the others four sums at a time.
    if (asciiAsItIs && asciiBlock(at, end) != 0) {
      decoded += kBlockBytes;
      at += kBlockBytes;
      continue;
    }
    std::uint32_t sums[4] = {};
    for (std::size_t k = 0; k < kBlockBytes; k += 4) {
      for (std::size_t lane = 0; lane < 4; ++lane) sums[lane] += entries[at[k + lane]][kLengthAt];
    }
    decoded += sums[0] + sums[1] + sums[2] + sums[3];
    at += kBlockBytes;
  }
  for (; at < end; ++at) decoded += entries[*at][kLengthAt];
  return decoded;
}

std::uint8_t* SingleBytePage::decodeInto(const std::uint8_t* text, std::size_t length, std::uint8_t* out) const {
  const std::uint8_t* at = text;
  const std::uint8_t* const end = text + length;
  // Each byte's entry is written whole, its UTF-8 and more, and the next
  // byte's overwrites what is beyond its length: the last three bytes, and
  // the bytes of a block that would pass them, are written exactly.
  const std::uint8_t* const margin = length > 3 ? end - 3 : text;
  while (end - at > static_cast<std::ptrdiff_t>(kBlockBytes) + 3) {
    if (asciiAsItIs && asciiBlock(at, end) != 0) {
      std::memcpy(out, at, kBlockBytes);
      out += kBlockBytes;
      at += kBlockBytes;
      continue;
    }
    for (std::size_t k = 0; k < kBlockBytes; ++k) {
      // One load of the entry gives its bytes and, in its last byte, its length.
      std::uint32_t entry;
      std::memcpy(&entry, entries[at[k]], sizeof entry);
      std::memcpy(out, &entry, sizeof entry);
      out += std::endian::native == std::endian::little ? entry >> 24 : entry & 0xFF;
    }
    at += kBlockBytes;
  }
  for (; at < margin; ++at) {
    std::memcpy(out, entries[*at], sizeof entries[*at]);
    out += entries[*at][kLengthAt];
  }
  for (; at < end; ++at) {
    std::memcpy(out, entries[*at], entries[*at][kLengthAt]);
    out += entries[*at][kLengthAt];
  }
  return out;
}

const SingleBytePage* singleBytePageNamed(std::string_view name) {
  for (std::size_t i = 0; i < kCandidateCount; ++i) {
    if (!kCandidates[i].singleByte || !converterNamesMatch(name, kCandidates[i].name)) continue;
    Slot& slot = slots[i];
    std::call_once(slot.made, [&slot, i] { slot.usable = slot.page.readFromIcu(kCandidates[i].name); });
    return slot.usable ? &slot.page : nullptr;
  }
  return nullptr;
}

}  // namespace Kelvo
