// Conversions that tests, the decoding fuzzer and the detector benchmark use
// and the plug-in does not: the plain ICU round trip through UTF-16 (to write
// text in any code page with the converters the plug-in decodes with), the
// code-page conversion as a std::string, and the strict UTF-8 decoder.
// Free functions without state; any thread may call them. UTF-16 text is in
// machine order. Header only, so that every test, fuzzer and benchmark build
// has them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "text/byte_scan.h"
#include "text/encoding.h"
#include "text/ucnv_library.h"
#include <subcontainer/framework/portable_string.h>

namespace Kelvo {

namespace reference {

// The worst cases that the buffers of toUtf16 and fromUtf16 are sized for.
inline constexpr std::size_t kUnitsPerByte = 4;
inline constexpr std::size_t kBytesPerUnit = 4;

// The element count of a worst-case buffer; it must fit the 32-bit counts.
inline std::size_t worstCase(std::uint32_t count, std::size_t perElement) {
  const std::size_t size = static_cast<std::size_t>(count) * perElement + 1;
  if (size > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  return size;
}

// Converts the whole source in one flushed call into `out`, which has room for
// `capacity` elements, and stores the number written. Fails when the converter
// cannot be opened or the conversion reports an error: a result that did not
// fit is refused rather than handed on cut short.
template <typename Source, typename Target, typename Convert>
bool convertOnce(const char* name, const Source* source, std::size_t count, Target* out, std::size_t capacity,
                 std::size_t* written, Convert convert) {
  const Quarnel::OpenConverter opened(*Quarnel::UCNVLibrary::instance(), name);
  if (opened.converter == nullptr) return false;
  Target* target = out;
  const Source* from = source;
  Quarnel::UErrorCode status = Quarnel::kUZeroError;
  convert(opened, &target, out + capacity, &from, source + count, &status);
  if (Quarnel::isFailure(status)) return false;
  *written = static_cast<std::size_t>(target - out);
  return true;
}

}  // namespace reference

// Decodes the `length` bytes at `text` from `encodingName` into a new array of
// UTF-16 units sized for the worst case (4 units per byte), terminated by a 0
// unit that `*count` does not include. The caller frees `*units` with
// delete[]. On failure (a null or zero argument, a converter that cannot be
// opened) returns false with `*units` null and `*count` 0. Throws
// std::bad_alloc only.
inline bool toUtf16(const char* encodingName, const std::uint8_t* text, std::uint32_t length, char16_t** units,
                    std::uint32_t* count) {
  if (units != nullptr) *units = nullptr;
  if (count != nullptr) *count = 0;
  if (encodingName == nullptr || text == nullptr || length == 0 || units == nullptr || count == nullptr) {
    return false;
  }
  const std::size_t capacity = reference::worstCase(length, reference::kUnitsPerByte);
  std::unique_ptr<char16_t[]> array(new char16_t[capacity]);
  std::size_t written = 0;
  // The last unit stays free for the terminator.
  if (!reference::convertOnce(
          encodingName, reinterpret_cast<const char*>(text), length, array.get(), capacity - 1, &written,
          [](const Quarnel::OpenConverter& opened, char16_t** target, const char16_t* limit, const char** source,
             const char* sourceLimit, Quarnel::UErrorCode* status) {
            opened.icu.toUnicode(opened.converter, target, limit, source, sourceLimit, nullptr, 1, status);
          })) {
    return false;
  }
  array[written] = 0;
  *count = static_cast<std::uint32_t>(written);
  *units = array.release();
  return true;
}

// Encodes `count` UTF-16 units with the converter `converterName` into a new
// byte array sized for the worst case (4 bytes per unit), terminated by a 0
// byte that `*byteCount` does not include. The caller frees `*bytes` with
// delete[]. Failure as toUtf16.
inline bool fromUtf16(const char* converterName, const char16_t* units, std::uint32_t count, std::uint8_t** bytes,
                      std::uint32_t* byteCount) {
  if (bytes != nullptr) *bytes = nullptr;
  if (byteCount != nullptr) *byteCount = 0;
  if (converterName == nullptr || units == nullptr || count == 0 || bytes == nullptr || byteCount == nullptr) {
    return false;
  }
  const std::size_t capacity = reference::worstCase(count, reference::kBytesPerUnit);
  std::unique_ptr<std::uint8_t[]> array(new std::uint8_t[capacity]);
  std::size_t written = 0;
  if (!reference::convertOnce(converterName, units, count, reinterpret_cast<char*>(array.get()), capacity - 1, &written,
                              [](const Quarnel::OpenConverter& opened, char** target, const char* limit,
                                 const char16_t** source, const char16_t* sourceLimit, Quarnel::UErrorCode* status) {
                                opened.icu.fromUnicode(opened.converter, target, limit, source, sourceLimit, nullptr, 1,
                                                       status);
                              })) {
    return false;
  }
  array[written] = 0;
  *byteCount = static_cast<std::uint32_t>(written);
  *bytes = array.release();
  return true;
}

// The plug-in's conversion of the `length` bytes at `text` from the code page
// `encodingName` to UTF-8 (convertToUtf8 into a String), as a std::string:
// empty where that conversion fails.
inline std::string convertToUtf8(const char* encodingName, const std::uint8_t* text, std::uint32_t length) {
  String<unsigned char> converted;
  if (!convertToUtf8(encodingName, text, length, &converted)) return {};
  return std::string(reinterpret_cast<const char*>(converted.chars), converted.length);
}

// Decodes `count` bytes of strict UTF-8 (every sequence legal as
// isLegalUtf8Sequence says, none cut off by the end) into a new zero-terminated
// UTF-16 array of count + 1 units from malloc; the caller frees it with free().
// Any illegal or truncated sequence, or a null `bytes`, gives an empty array
// (its first unit 0). Throws std::bad_alloc only.
inline char16_t* widenStrict(const std::uint8_t* bytes, std::uint32_t count) {
  const std::size_t capacity = bytes == nullptr ? 1 : static_cast<std::size_t>(count) + 1;
  auto* out = static_cast<char16_t*>(std::malloc(capacity * sizeof(char16_t)));
  if (out == nullptr) throw std::bad_alloc();
  out[0] = 0;
  if (bytes == nullptr) return out;
  const std::uint8_t* const end = bytes + count;
  std::size_t written = 0;
  for (const std::uint8_t* at = bytes; at < end;) {
    const std::uint32_t length = bytescan::legalSequenceLength(at, end);
    if (length == 0) {
      out[0] = 0;
      return out;
    }
    std::uint32_t value = length == 1 ? *at : *at & (0xFFu >> (length + 1));
    for (std::uint32_t k = 1; k < length; ++k) value = (value << 6) | (at[k] & 0x3Fu);
    at += length;
    if (value > 0xFFFF) {
      out[written++] = static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
      out[written++] = static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
    } else {
      out[written++] = static_cast<char16_t>(value);
    }
  }
  out[written] = 0;
  return out;
}

}  // namespace Kelvo
