/*
 * Validates, repairs and transcodes UTF-8 and UTF-16 held in caller-supplied byte and unit ranges.
 * The strict check and the repair leave sequence legality to the bytescan helpers. The repair
 * copies each legal sequence and replaces each maximal ill-formed run with U+FFFD, measured by
 * illFormedLength. The two transcoders write into caller buffers of explicit capacity and report
 * any failure as -1. toWideString and toNarrowString size a buffer from the input length, call a
 * transcoder, then trim to the written count and to the first zero.
 */
#include "text/utf_codecs.h"

#include <cassert>
#include <cstdlib>
#include <limits>
#include <new>

#include "text/byte_scan.h"

namespace Kelvo {

namespace {

// Three encoded bytes plus the terminator; append(const char*) adds only the three bytes.
constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// The length of the maximal ill-formed subsequence at `first`: a valid lead
// byte with the valid continuation bytes that follow it, or one byte.
std::uint32_t illFormedLength(const std::uint8_t* first, const std::uint8_t* end) {
  // The caller guarantees first < end, so reading the lead is in range.
  const std::uint8_t lead = first[0];
  const std::uint32_t expected = bytescan::leadLength(lead);
  // A lead length of 0 or 1 consumes one byte, so the caller's loop always advances.
  if (expected <= 1) return 1;
  std::uint32_t length = 1;
  // The loop stops at the expected length or at `end`, so it never reads past the range; only the
  // second byte gets the lead-specific check.
  while (length < expected && first + length < end &&
         (length == 1 ? bytescan::isLegalSecondByte(lead, first[1]) : bytescan::isContinuationByte(first[length]))) {
    ++length;
  }
  return length;
}

}  // namespace

bool isLegalUtf8Sequence(const std::uint8_t* first, const std::uint8_t* end) {
  // A null or empty range is false without asking bytescan.
  return first != nullptr && first < end && bytescan::legalSequenceLength(first, end) != 0;
}

bool isStrictUtf8(const std::uint8_t* bytes, std::uint32_t count) {
  // An empty range is strict even when `bytes` is null.
  if (count == 0) return true;
  return bytes != nullptr && bytescan::isLegalUtf8(bytes, bytes + count);
}

std::string replaceIllFormedUtf8(const std::uint8_t* bytes, std::uint32_t count) {
  std::string repaired;
  if (bytes == nullptr) return repaired;
  // This suits input that needs no repair; each replacement can turn one byte into three, so the
  // string may still grow.
  repaired.reserve(count);
  const std::uint8_t* const end = bytes + count;
  for (const std::uint8_t* at = bytes; at < end;) {
    if (const std::uint32_t length = bytescan::legalSequenceLength(at, end); length != 0) {
      repaired.append(reinterpret_cast<const char*>(at), length);
      at += length;
    } else {
      repaired.append(kReplacementCharacter);
      // illFormedLength returns at least 1, so the walk always moves on; for example "A", FF, "B"
      // becomes "A", EF BF BD, "B".
      at += illFormedLength(at, end);
    }
  }
  return repaired;
}

std::int32_t utf8ToUtf16(const std::uint8_t* bytes, std::uint32_t count, char16_t* out, std::uint32_t capacity,
                         bool* hadMark) {
  // Each input byte yields at most one unit (a 4-byte sequence yields 2), so `written` never
  // exceeds `count` and fits the int32 result.
  assert(count <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()));
  std::uint32_t at = 0;
  const bool mark = count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
  if (hadMark != nullptr) *hadMark = mark;
  if (mark) at = 3;
  std::uint32_t written = 0;
  while (at < count) {
    const std::uint8_t lead = bytes[at++];
    std::uint32_t following = 0;
    std::uint32_t value = lead;
    if (lead >= 0x80) {
      // 80–BF would be a continuation byte in lead position, and F8 and above begin no form.
      if (lead < 0xC0 || lead >= 0xF8) return -1;
      following = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
      // The mask keeps the payload bits of the lead: 1 following byte gives 0x1F, 2 give 0x0F, 3
      // give 0x07; for C3 A9 the value is 0x03, then (0x03 << 6) | 0x29 = 0xE9.
      value = lead & (0x3Fu >> following);
    }
    // Overlong forms and encoded surrogates pass: this decoder is lenient.
    for (std::uint32_t k = 0; k < following; ++k, ++at) {
      if (at >= count || !bytescan::isContinuationByte(bytes[at])) return -1;
      value = (value << 6) | (bytes[at] & 0x3Fu);
    }
    if (value > 0xFFFF) {
      // `written` never exceeds `capacity`, so the subtraction cannot wrap.
      if (value > 0x10FFFF || capacity - written < 2) return -1;
      // For U+1F600, 0x1F600 - 0x10000 = 0xF600 gives D800 + 0x3D = D83D and DC00 + 0x200 = DE00.
      out[written++] = static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
      out[written++] = static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
    } else {
      if (written >= capacity) return -1;
      out[written++] = static_cast<char16_t>(value);
    }
  }
  return static_cast<std::int32_t>(written);
}

std::int32_t utf16ToUtf8(const char16_t* units, std::uint32_t count, std::uint8_t* out, std::uint32_t capacity,
                         bool writeMark) {
  std::uint32_t written = 0;
  if (writeMark) {
    if (capacity < 3) return -1;
    out[written++] = 0xEF;
    out[written++] = 0xBB;
    out[written++] = 0xBF;
  }
  for (std::uint32_t at = 0; at < count;) {
    std::uint32_t value = units[at++];
    if (value >= 0xD800 && value <= 0xDBFF) {
      if (at >= count || units[at] < 0xDC00 || units[at] > 0xDFFF) return -1;
      // For D83D DE00, 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      value = 0x10000 + ((value & 0x3FF) << 10) + (units[at++] & 0x3FFu);
    }
    // A lone low surrogate is encoded as its own value.
    const std::uint32_t length = value < 0x80 ? 1 : value < 0x800 ? 2 : value <= 0xFFFF ? 3 : 4;
    if (capacity - written < length) return -1;
    if (length == 1) {
      out[written++] = static_cast<std::uint8_t>(value);
      continue;
    }
    // Indexed by the encoded length; entries 0 and 1 are never read.
    static constexpr std::uint8_t kLeadMarks[] = {0, 0, 0xC0, 0xE0, 0xF0};
    // For U+00E9 (length 2) the lead is 0xC0 | (0xE9 >> 6) = C3, then 0x80 | 0x29 = A9.
    out[written++] = static_cast<std::uint8_t>(kLeadMarks[length] | (value >> (6 * (length - 1))));
    for (std::uint32_t k = length - 1; k > 0; --k) {
      out[written++] = static_cast<std::uint8_t>(0x80 | ((value >> (6 * (k - 1))) & 0x3F));
    }
  }
  return static_cast<std::int32_t>(written);
}

std::u16string toWideString(const std::string& utf8) {
  const auto count = static_cast<std::uint32_t>(utf8.size());
  // One unit per input byte is always enough, because a 4-byte sequence yields only 2 units.
  std::u16string wide(count, u'\0');
  const std::int32_t written =
      utf8ToUtf16(reinterpret_cast<const std::uint8_t*>(utf8.data()), count, wide.data(), count, nullptr);
  // A failure gives the same empty result as empty input.
  if (written < 0) return {};
  wide.resize(static_cast<std::size_t>(written));
  // Anything after an embedded zero unit is dropped.
  return wide.substr(0, wide.find(u'\0'));
}

std::string toNarrowString(const std::u16string& utf16) {
  const auto count = static_cast<std::uint32_t>(utf16.size());
  // A surrogate pair takes 2 units of room, 6 bytes, and needs only 4.
  std::string narrow(static_cast<std::size_t>(count) * kUtf8BytesPerUtf16Unit, '\0');
  const std::int32_t written = utf16ToUtf8(utf16.data(), count, reinterpret_cast<std::uint8_t*>(narrow.data()),
                                           static_cast<std::uint32_t>(narrow.size()), false);
  if (written < 0) return {};
  narrow.resize(static_cast<std::size_t>(written));
  return narrow.substr(0, narrow.find('\0'));
}

}  // namespace Kelvo
