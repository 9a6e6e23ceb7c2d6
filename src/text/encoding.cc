#include "text/encoding.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "text/byte_scan.h"
#include "text/text_decoder.h"
#include "text/ucnv_library.h"
#include "text/utf_codecs.h"

namespace Kelvo {

namespace {

using Quarnel::OpenConverter;
using Quarnel::UCNVLibrary;
using Quarnel::UErrorCode;

// A code page is decoded to UTF-8 in pieces of this many UTF-16 units, so
// that its buffers stay small whatever the size of the text.
constexpr std::size_t kPieceUnits = 16384;

// Decodes the `length` bytes at `text` from `name` and encodes them as UTF-8,
// piece by piece through a small UTF-16 buffer; `take(const char* bytes,
// std::size_t count)` receives the UTF-8 pieces in order. False when a
// converter cannot be opened or reports an error other than a full buffer.
template <typename Take>
bool convertInPieces(const char* name, const std::uint8_t* text, std::size_t length, Take&& take) {
  const UCNVLibrary& icu = *UCNVLibrary::instance();
  OpenConverter decoder(icu, name);
  OpenConverter encoder(icu, "utf8");
  if (decoder.converter == nullptr || encoder.converter == nullptr) return false;
  const std::unique_ptr<char16_t[]> units(new char16_t[kPieceUnits]);
  constexpr std::size_t kPieceBytes = kPieceUnits * kUtf8BytesPerUtf16Unit;
  const std::unique_ptr<char[]> bytes(new char[kPieceBytes]);
  const char* source = reinterpret_cast<const char*>(text);
  const char* const sourceEnd = source + length;
  // The whole text is at hand, so every decoding call flushes; the encoder
  // flushes only with the last units, since a surrogate pair may straddle two pieces.
  for (bool decoding = true; decoding;) {
    char16_t* unitsEnd = units.get();
    UErrorCode decoded = Quarnel::kUZeroError;
    icu.toUnicode(decoder.converter, &unitsEnd, units.get() + kPieceUnits, &source, sourceEnd, nullptr, 1, &decoded);
    decoding = decoded == Quarnel::kUBufferOverflowError;
    if (!decoding && Quarnel::isFailure(decoded)) return false;
    const char16_t* from = units.get();
    for (bool encoding = true; encoding;) {
      char* bytesEnd = bytes.get();
      UErrorCode encoded = Quarnel::kUZeroError;
      icu.fromUnicode(encoder.converter, &bytesEnd, bytes.get() + kPieceBytes, &from, unitsEnd, nullptr,
                      decoding ? 0 : 1, &encoded);
      encoding = encoded == Quarnel::kUBufferOverflowError;
      if (!encoding && Quarnel::isFailure(encoded)) return false;
      take(bytes.get(), static_cast<std::size_t>(bytesEnd - bytes.get()));
    }
  }
  return true;
}

// Decodes a text through `measure()`, the length of its UTF-8, and
// `write(out)`, which writes exactly that many bytes, into a block of
// `result`'s allocator; false, with `result` unchanged, when the text decodes
// to nothing or to 4 GiB or more.
template <typename Measure, typename Write>
bool decodeWhole(String<unsigned char>* result, Measure&& measure, Write&& write) {
  const std::uint64_t size = measure();
  if (size == 0 || size >= std::numeric_limits<std::uint32_t>::max()) return false;
  const auto count = static_cast<std::uint32_t>(size);
  String<unsigned char> converted(static_cast<const unsigned char*>(nullptr), result->allocator);
  converted.takeOver(result->allocator->allocate(count + 1), count);
  write(converted.chars);
  converted.chars[count] = 0;
  result->takeOver(converted);
  return true;
}

}  // namespace

std::uint32_t detectSignature(const std::uint8_t* text, std::uint32_t length, String<char>& name) {
  const bytescan::Signature* const signature = bytescan::findSignature(text, length);
  if (signature == nullptr) return 0;
  name.assign(String<char>(signature->name, StandardAllocator<char>::instance()));
  return static_cast<std::uint32_t>(signature->bytes.size());
}

bool isStatefulEncoding(std::string_view name) {
  return std::any_of(
      std::begin(bytescan::kSignatures), std::end(bytescan::kSignatures),
      [name](const bytescan::Signature& signature) { return signature.stateful && name == signature.name; });
}

bool convertToUtf8(const char* encodingName, const std::uint8_t* text, std::uint32_t length,
                   String<unsigned char>* result) {
  if (encodingName == nullptr || text == nullptr || length == 0 || result == nullptr) return false;
  // The Unicode forms and the single-byte pages need no converter: they are
  // decoded here as ICU decodes them, measured first and then written once.
  if (const std::optional<TextDecoder> decoder = TextDecoder::named(encodingName)) {
    return decodeWhole(
        result,
        [&] {
          std::uint64_t size = 0;
          decoder->measurePiece(text, length, true, &size);
          return size;
        },
        [&](std::uint8_t* out) { decoder->decodePiece(text, length, true, &out); });
  }
  // Measured first, so that the text is written once into a block of its
  // exact size and no buffer ever grows.
  std::uint64_t size = 0;
  if (!convertInPieces(encodingName, text, length, [&size](const char*, std::size_t count) { size += count; })) {
    return false;
  }
  if (size == 0 || size >= std::numeric_limits<std::uint32_t>::max()) return false;
  const auto count = static_cast<std::uint32_t>(size);
  String<unsigned char> converted(static_cast<const unsigned char*>(nullptr), result->allocator);
  converted.takeOver(result->allocator->allocate(count + 1), count);
  std::uint32_t written = 0;
  const bool again = convertInPieces(encodingName, text, length, [&](const char* bytes, std::size_t piece) {
    const std::size_t fits = std::min<std::size_t>(piece, count - written);
    std::memcpy(converted.chars + written, bytes, fits);
    written += static_cast<std::uint32_t>(fits);
  });
  if (!again || written != count) return false;
  converted.chars[count] = 0;
  result->takeOver(converted);
  return true;
}

}  // namespace Kelvo
