// A stand-in for ICU's common library where none of the release the plug-in
// binds is installed (Windows): the library's file name, its four converter
// entry points under their release suffix and with ICU's signatures, and the
// converters the examples and the tests that run there need: UTF-8, UTF-16 in
// either byte order, and every single-byte code page the plug-in's detection
// weighs, with the tables ICU itself reads them by (code_page_tables.inc,
// generated when the tests are built). Names match as ICU matches aliases:
// letter case, "-", "_" and spaces ignored, and "cpNNNN" for "windows-NNNN".
// As with ICU's default callbacks, an illegal sequence becomes U+FFFD and a
// character a code page lacks becomes its substitution byte 0x1A. It keeps no
// state between calls: a sequence cut off by the end of a call without flush
// stays unread, for the caller to hand in again.
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using UChar = char16_t;
using UBool = std::int8_t;
using UErrorCode = int;

constexpr UErrorCode kZeroError = 0;
constexpr UErrorCode kIllegalArgumentError = 1;
constexpr UErrorCode kFileAccessError = 4;  // what ICU reports for a name it does not know
constexpr UErrorCode kBufferOverflowError = 15;

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::uint8_t kSubstitutionByte = 0x1A;
constexpr char16_t kUndefined = 0xFFFD;  // in a table: a byte the code page does not define

struct SingleBytePage {
  const char* name;    // ICU's name
  char16_t high[128];  // the characters of bytes 80 to FF; below 80 every page is ASCII
};

#include "code_page_tables.inc"

enum class Kind { kUtf8, kUtf16Le, kUtf16Be, kSingleByte };

struct Converter {
  Kind kind;
  const SingleBytePage* page;  // kSingleByte's table
};

// A name as ICU compares aliases: lower case, without "-", "_" and spaces.
std::string comparable(const char* name) {
  std::string result;
  for (; *name != '\0'; ++name) {
    const char c = *name;
    if (c == '-' || c == '_' || c == ' ') continue;
    result += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return result;
}

bool converterNamed(const char* name, Converter* converter) {
  const std::string key = comparable(name);
  if (key == "utf8") {
    *converter = {Kind::kUtf8, nullptr};
  } else if (key == "utf16le") {
    *converter = {Kind::kUtf16Le, nullptr};
  } else if (key == "utf16be") {
    *converter = {Kind::kUtf16Be, nullptr};
  } else {
    for (const SingleBytePage& page : kSingleBytePages) {
      const std::string pageKey = comparable(page.name);
      if (key == pageKey || (pageKey.rfind("windows", 0) == 0 && key == "cp" + pageKey.substr(7))) {
        *converter = {Kind::kSingleByte, &page};
        return true;
      }
    }
    return false;
  }
  return true;
}

char32_t singleByteToUnicode(const SingleBytePage& page, std::uint8_t byte) {
  return byte < 0x80 ? byte : page.high[byte - 0x80];
}

// How decoding one character at the start of the input went.
enum class Decoded { kCharacter, kIllegal, kNeedMore };

bool isValidSecondByte(std::uint8_t lead, std::uint8_t second) {
  switch (lead) {
    case 0xE0:
      return second >= 0xA0 && second <= 0xBF;
    case 0xED:
      return second >= 0x80 && second <= 0x9F;
    case 0xF0:
      return second >= 0x90 && second <= 0xBF;
    case 0xF4:
      return second >= 0x80 && second <= 0x8F;
    default:
      return second >= 0x80 && second <= 0xBF;
  }
}

// An ill-formed sequence is replaced as a whole up to its first byte that
// cannot continue it (the maximal subpart), as ICU does.
Decoded decodeUtf8(const std::uint8_t* at, const std::uint8_t* end, bool flush, char32_t* character,
                   std::size_t* used) {
  const std::uint8_t lead = at[0];
  *used = 1;
  if (lead < 0x80) {
    *character = lead;
    return Decoded::kCharacter;
  }
  if (lead < 0xC2 || lead > 0xF4) return Decoded::kIllegal;
  const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t value = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if (at + k >= end) return flush ? Decoded::kIllegal : Decoded::kNeedMore;
    const std::uint8_t byte = at[k];
    if (k == 1 ? !isValidSecondByte(lead, byte) : (byte & 0xC0) != 0x80) return Decoded::kIllegal;
    value = (value << 6) | (byte & 0x3F);
    *used = k + 1;
  }
  *character = value;
  return Decoded::kCharacter;
}

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

Decoded decodeUtf16(bool littleEndian, const std::uint8_t* at, const std::uint8_t* end, bool flush, char32_t* character,
                    std::size_t* used) {
  const auto unitAt = [littleEndian](const std::uint8_t* bytes) -> char32_t {
    return littleEndian ? bytes[0] | bytes[1] << 8 : bytes[0] << 8 | bytes[1];
  };
  if (end - at < 2) {
    *used = 1;
    return flush ? Decoded::kIllegal : Decoded::kNeedMore;
  }
  const char32_t first = unitAt(at);
  *used = 2;
  if (isLowSurrogate(first)) return Decoded::kIllegal;
  if (!isHighSurrogate(first)) {
    *character = first;
    return Decoded::kCharacter;
  }
  if (end - at < 4) return flush ? Decoded::kIllegal : Decoded::kNeedMore;
  const char32_t second = unitAt(at + 2);
  if (!isLowSurrogate(second)) return Decoded::kIllegal;
  *character = 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
  *used = 4;
  return Decoded::kCharacter;
}

Decoded decode(const Converter& converter, const std::uint8_t* at, const std::uint8_t* end, bool flush,
               char32_t* character, std::size_t* used) {
  switch (converter.kind) {
    case Kind::kUtf8:
      return decodeUtf8(at, end, flush, character, used);
    case Kind::kUtf16Le:
    case Kind::kUtf16Be:
      return decodeUtf16(converter.kind == Kind::kUtf16Le, at, end, flush, character, used);
    case Kind::kSingleByte:
      break;
  }
  *used = 1;
  *character = singleByteToUnicode(*converter.page, at[0]);
  return *character == kUndefined ? Decoded::kIllegal : Decoded::kCharacter;
}

// The bytes of `character` in the converter's encoding, or 0 when it lacks it.
std::size_t encode(const Converter& converter, char32_t character, std::uint8_t* out) {
  const Kind kind = converter.kind;
  switch (kind) {
    case Kind::kUtf8:
      if (character < 0x80) {
        out[0] = static_cast<std::uint8_t>(character);
        return 1;
      }
      if (character < 0x800) {
        out[0] = static_cast<std::uint8_t>(0xC0 | character >> 6);
        out[1] = static_cast<std::uint8_t>(0x80 | (character & 0x3F));
        return 2;
      }
      if (character < 0x10000) {
        out[0] = static_cast<std::uint8_t>(0xE0 | character >> 12);
        out[1] = static_cast<std::uint8_t>(0x80 | (character >> 6 & 0x3F));
        out[2] = static_cast<std::uint8_t>(0x80 | (character & 0x3F));
        return 3;
      }
      out[0] = static_cast<std::uint8_t>(0xF0 | character >> 18);
      out[1] = static_cast<std::uint8_t>(0x80 | (character >> 12 & 0x3F));
      out[2] = static_cast<std::uint8_t>(0x80 | (character >> 6 & 0x3F));
      out[3] = static_cast<std::uint8_t>(0x80 | (character & 0x3F));
      return 4;
    case Kind::kUtf16Le:
    case Kind::kUtf16Be: {
      char32_t units[2] = {character, 0};
      std::size_t count = 1;
      if (character >= 0x10000) {
        units[0] = 0xD800 + ((character - 0x10000) >> 10);
        units[1] = 0xDC00 + ((character - 0x10000) & 0x3FF);
        count = 2;
      }
      for (std::size_t i = 0; i < count; ++i) {
        const auto low = static_cast<std::uint8_t>(units[i] & 0xFF);
        const auto high = static_cast<std::uint8_t>(units[i] >> 8);
        out[2 * i] = kind == Kind::kUtf16Le ? low : high;
        out[2 * i + 1] = kind == Kind::kUtf16Le ? high : low;
      }
      return 2 * count;
    }
    case Kind::kSingleByte:
      break;
  }
  for (unsigned byte = 0; byte < 0x100; ++byte) {
    const char32_t mapped = singleByteToUnicode(*converter.page, static_cast<std::uint8_t>(byte));
    if (mapped != kUndefined && mapped == character) {
      out[0] = static_cast<std::uint8_t>(byte);
      return 1;
    }
  }
  return 0;
}

// What a character that the converter cannot take is written as.
std::size_t substitute(const Converter& converter, std::uint8_t* out) {
  if (converter.kind == Kind::kSingleByte) {
    out[0] = kSubstitutionByte;
    return 1;
  }
  return encode(converter, kReplacement, out);
}

// The common checks of ICU's conversion functions: false when nothing may be done.
bool mayConvert(const void* converter, const void* target, const void* source, UErrorCode* status) {
  if (status == nullptr || *status > kZeroError) return false;
  if (converter == nullptr || target == nullptr || source == nullptr) {
    *status = kIllegalArgumentError;
    return false;
  }
  return true;
}

}  // namespace

extern "C" {

SUB_TEST_EXPORT void* ucnv_open_4_0(const char* converterName, UErrorCode* status) {
  if (status == nullptr || *status > kZeroError) return nullptr;
  Converter named{};
  if (converterName == nullptr || !converterNamed(converterName, &named)) {
    *status = kFileAccessError;
    return nullptr;
  }
  return new Converter(named);
}

SUB_TEST_EXPORT void ucnv_close_4_0(void* converter) { delete static_cast<Converter*>(converter); }

SUB_TEST_EXPORT void ucnv_toUnicode_4_0(void* converter, UChar** target, const UChar* targetLimit, const char** source,
                                        const char* sourceLimit, std::int32_t* offsets, UBool flush,
                                        UErrorCode* status) {
  if (!mayConvert(converter, target, source, status)) return;
  const Converter& named = *static_cast<const Converter*>(converter);
  const auto* const start = reinterpret_cast<const std::uint8_t*>(*source);
  const auto* const end = reinterpret_cast<const std::uint8_t*>(sourceLimit);
  const auto* at = start;
  UChar* out = *target;
  while (at < end) {
    char32_t character = 0;
    std::size_t used = 0;
    const Decoded decoded = decode(named, at, end, flush != 0, &character, &used);
    if (decoded == Decoded::kNeedMore) break;
    if (decoded == Decoded::kIllegal) character = kReplacement;
    const std::ptrdiff_t units = character >= 0x10000 ? 2 : 1;
    if (targetLimit - out < units) {
      *status = kBufferOverflowError;
      break;
    }
    if (units == 2) {
      *out++ = static_cast<UChar>(0xD800 + ((character - 0x10000) >> 10));
      *out++ = static_cast<UChar>(0xDC00 + ((character - 0x10000) & 0x3FF));
    } else {
      *out++ = static_cast<UChar>(character);
    }
    for (std::ptrdiff_t i = 0; offsets != nullptr && i < units; ++i) *offsets++ = static_cast<std::int32_t>(at - start);
    at += used;
  }
  *target = out;
  *source = reinterpret_cast<const char*>(at);
}

SUB_TEST_EXPORT void ucnv_fromUnicode_4_0(void* converter, char** target, const char* targetLimit, const UChar** source,
                                          const UChar* sourceLimit, std::int32_t* offsets, UBool flush,
                                          UErrorCode* status) {
  if (!mayConvert(converter, target, source, status)) return;
  const Converter& named = *static_cast<const Converter*>(converter);
  const UChar* const start = *source;
  const UChar* at = start;
  char* out = *target;
  while (at < sourceLimit) {
    char32_t character = at[0];
    std::size_t used = 1;
    if (isHighSurrogate(character)) {
      if (at + 1 == sourceLimit && flush == 0) break;
      if (at + 1 < sourceLimit && isLowSurrogate(at[1])) {
        character = 0x10000 + ((character - 0xD800) << 10) + (at[1] - 0xDC00);
        used = 2;
      }
    }
    std::uint8_t bytes[4] = {};
    const bool unpaired = isHighSurrogate(character) || isLowSurrogate(character);
    std::size_t count = unpaired ? 0 : encode(named, character, bytes);
    if (count == 0) count = substitute(named, bytes);
    if (targetLimit - out < static_cast<std::ptrdiff_t>(count)) {
      *status = kBufferOverflowError;
      break;
    }
    for (std::size_t i = 0; i < count; ++i) {
      *out++ = static_cast<char>(bytes[i]);
      if (offsets != nullptr) *offsets++ = static_cast<std::int32_t>(at - start);
    }
    at += used;
  }
  *target = out;
  *source = at;
}

}  // extern "C"
