#include "text/streamed_decoding.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>

namespace Kelvo {

namespace {

// A piece carries over at most the last three bytes of the one before it.
constexpr std::size_t kMostCarried = 3;

enum class Reading { kWhole, kShort, kStopped };

// One reading of `count` bytes of the source from where it stands, in pieces
// of `pieceBytes` into `buffer` (room for pieceBytes + kMostCarried), the
// first `skip` left out. `take(piece, length, last)` gets each piece and
// answers how many of its bytes it took, the others beginning the next piece,
// or nothing to stop. `*read` is the number of bytes read.
template <typename Take>
Reading readPieces(ByteSource& source, std::uint32_t count, std::uint32_t skip, std::uint8_t* buffer,
                   std::size_t pieceBytes, std::uint32_t* read, Take&& take) {
  std::size_t carried = 0;
  std::uint32_t skipping = skip;
  *read = 0;
  for (;;) {
    const auto asked = static_cast<std::uint32_t>(std::min<std::uint64_t>(pieceBytes, count - *read));
    std::uint32_t got = 0;
    const bool ok = source.read(buffer + carried, asked, &got);
    *read += got;
    if (!ok || got != asked) return Reading::kShort;
    std::size_t length = carried + got;
    const std::uint8_t* piece = buffer;
    const std::size_t dropped = std::min<std::size_t>(skipping, length);
    piece += dropped;
    length -= dropped;
    skipping -= static_cast<std::uint32_t>(dropped);
    const bool last = *read == count;
    const std::optional<std::size_t> taken = take(piece, length, last);
    if (!taken) return Reading::kStopped;
    if (last) return Reading::kWhole;
    carried = length - *taken;
    assert(carried <= kMostCarried);
    std::memmove(buffer, piece + *taken, carried);
  }
}

StreamedText shortRead(std::uint32_t read) {
  StreamedText result;
  result.outcome = StreamedText::Outcome::kShortRead;
  result.read = read;
  return result;
}

StreamedText outcome(StreamedText::Outcome outcome) {
  StreamedText result;
  result.outcome = outcome;
  return result;
}

// Keeps in `*zero` the first zero byte from `from` up to `to`, unless one
// was found before: the text just written is still in the cache.
void findZero(const std::uint8_t* from, const std::uint8_t* to, const std::uint8_t** zero) {
  if (*zero == nullptr)
    *zero = static_cast<const std::uint8_t*>(std::memchr(from, 0, static_cast<std::size_t>(to - from)));
}

// Hands the decoded `block` to `*text`: the outcome, with where its first
// zero byte is, `zero`, or null for none.
StreamedText decoded(String<unsigned char>& block, const std::uint8_t* zero, String<unsigned char>* text) {
  StreamedText result = outcome(StreamedText::Outcome::kDecoded);
  result.beforeZero = zero == nullptr ? block.length : static_cast<std::uint32_t>(zero - block.chars);
  text->takeOver(block);
  return result;
}

// A block of `bytes` on `allocator` in a string of that length less its
// terminator, or a null string when the allocator refuses it.
String<unsigned char> blockOf(StandardAllocator<unsigned char>* allocator, std::uint64_t bytes) {
  String<unsigned char> block(static_cast<const unsigned char*>(nullptr), allocator);
  try {
    block.takeOver(allocator->allocate(static_cast<std::uint32_t>(bytes)), static_cast<std::uint32_t>(bytes - 1));
  } catch (const std::bad_alloc&) {
    // The caller answers for a refused block.
  }
  return block;
}

// The text decoded in one reading into `block`, which has room for the most
// the bytes can decode to.
StreamedText readOnce(ByteSource& source, std::uint32_t count, std::uint32_t skip, const TextDecoder& decoder,
                      std::uint8_t* buffer, std::size_t pieceBytes, String<unsigned char>& block,
                      String<unsigned char>* text) {
  std::uint8_t* out = block.chars;
  const std::uint8_t* zero = nullptr;
  const auto write = [&](const std::uint8_t* piece, std::size_t length, bool last) -> std::optional<std::size_t> {
    std::uint8_t* const from = out;
    const std::size_t taken = decoder.decodePiece(piece, length, last, &out);
    findZero(from, out, &zero);
    return taken;
  };
  std::uint32_t read = 0;
  if (!source.rewind()) return shortRead(0);
  if (readPieces(source, count, skip, buffer, pieceBytes, &read, write) != Reading::kWhole) return shortRead(read);
  if (out == block.chars) return outcome(StreamedText::Outcome::kNothing);
  *out = 0;
  block.length = static_cast<std::uint32_t>(out - block.chars);
  return decoded(block, zero, text);
}

// The text measured in a first reading and written in a second into a block
// of exactly its size.
StreamedText readTwice(ByteSource& source, std::uint32_t count, std::uint32_t skip, const TextDecoder& decoder,
                       std::uint8_t* buffer, std::size_t pieceBytes, String<unsigned char>* text) {
  std::uint32_t read = 0;
  std::uint64_t size = 0;
  const auto measure = [&](const std::uint8_t* piece, std::size_t length, bool last) -> std::optional<std::size_t> {
    return decoder.measurePiece(piece, length, last, &size);
  };
  if (!source.rewind()) return shortRead(0);
  if (readPieces(source, count, skip, buffer, pieceBytes, &read, measure) != Reading::kWhole) return shortRead(read);
  if (size == 0 || size >= std::numeric_limits<std::uint32_t>::max()) return outcome(StreamedText::Outcome::kNothing);
  String<unsigned char> exact = blockOf(text->allocator, size + 1);
  if (exact.chars == nullptr) {
    StreamedText refused = outcome(StreamedText::Outcome::kNoMemory);
    refused.blockBytes = size + 1;
    return refused;
  }

  // The second reading writes no byte past the block, whatever it reads now.
  std::uint8_t* out = exact.chars;
  std::uint8_t* const end = exact.chars + exact.length;
  const std::uint8_t* zero = nullptr;
  const auto write = [&](const std::uint8_t* piece, std::size_t length, bool last) -> std::optional<std::size_t> {
    const auto room = static_cast<std::uint64_t>(end - out);
    if (TextDecoder::kMostBytesPerByte * length > room) {
      std::uint64_t measured = 0;
      decoder.measurePiece(piece, length, last, &measured);
      if (measured > room) return std::nullopt;
    }
    std::uint8_t* const from = out;
    const std::size_t taken = decoder.decodePiece(piece, length, last, &out);
    findZero(from, out, &zero);
    return taken;
  };
  if (!source.rewind()) return shortRead(0);
  switch (readPieces(source, count, skip, buffer, pieceBytes, &read, write)) {
    case Reading::kShort:
      return shortRead(read);
    case Reading::kStopped:
      return outcome(StreamedText::Outcome::kChanged);
    case Reading::kWhole:
      break;
  }
  if (out != end) return outcome(StreamedText::Outcome::kChanged);
  *end = 0;
  return decoded(exact, zero, text);
}

}  // namespace

StreamedText readDecoded(ByteSource& source, std::uint32_t count, std::uint32_t skip, const TextDecoder& decoder,
                         String<unsigned char>* text, std::size_t pieceBytes) {
  assert(skip <= count && pieceBytes > 0);
  // A short text is read in one piece of its own size.
  pieceBytes = std::min<std::size_t>(pieceBytes, std::max<std::uint32_t>(count, 1));
  const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[pieceBytes + kMostCarried]);
  // Where the allocator grants a block for the most the bytes can decode to,
  // they are read once; its pages beyond the text are never touched.
  const std::uint64_t most = decoder.mostDecodedLength(count - skip);
  if (most != 0 && most < std::numeric_limits<std::uint32_t>::max()) {
    String<unsigned char> block = blockOf(text->allocator, most + 1);
    if (block.chars != nullptr) return readOnce(source, count, skip, decoder, buffer.get(), pieceBytes, block, text);
  }
  return readTwice(source, count, skip, decoder, buffer.get(), pieceBytes, text);
}

}  // namespace Kelvo
