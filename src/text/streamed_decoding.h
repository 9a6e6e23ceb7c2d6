// Reading a text and decoding it to UTF-8 at once, for the code pages that
// the plug-in decodes itself (text_decoder.h): the bytes are read in pieces
// into one buffer that stays in the cache and decoded from there into the
// text's block. The text's own bytes are never held whole, so the decoded
// text is the only large block, and the memory it takes is touched once. One
// thread at a time per source.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/text_decoder.h"
#include <subcontainer/framework/portable_string.h>

namespace Kelvo {

// Where the bytes come from: read in order, from the first after rewind().
class ByteSource {
 public:
  // Reads `count` bytes into `buffer`, fewer only at the end or on an error;
  // `*got` is the number read. False on an error.
  virtual bool read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) = 0;
  // Goes back to the first byte. False when it cannot.
  virtual bool rewind() = 0;

 protected:
  ~ByteSource() = default;
};

struct StreamedText {
  enum class Outcome {
    kDecoded,    // the text holds the UTF-8
    kShortRead,  // the source ended or failed before `count` bytes
    kNoMemory,   // the block for the UTF-8 could not be had
    kNothing,    // the bytes decode to nothing, or to 4 GiB or more
    kChanged,    // the second reading decoded otherwise: the bytes changed meanwhile
  };
  Outcome outcome = Outcome::kDecoded;
  std::uint32_t read = 0;        // kShortRead: the bytes read before it ended
  std::uint64_t blockBytes = 0;  // kNoMemory: the size of the block refused
  std::uint32_t beforeZero = 0;  // kDecoded: the bytes of the text before its first zero byte, if it has one
};

// The buffer the pieces are read into: small enough to stay in the cache
// with the text being written, large enough that the reads cost little
// beside the decoding. read_text_bench's UTF-16LE file of 1,000,000 entries
// read as fast with pieces of 128 KiB, 256 KiB and 1 MiB, within the noise of
// a loaded 2-core machine (alternating runs).
inline constexpr std::size_t kStreamPieceBytes = std::size_t{256} << 10;

// Reads `count` bytes from `source`, rewound to its first before each
// reading, and decodes them, but for the first `skip` (a signature), with
// `decoder` into `*text`, on its allocator: the UTF-8 and a terminating zero,
// zero bytes of the text kept. Where the allocator grants a block for the
// most the bytes can decode to, they are read once into it, and its pages
// beyond the text are never touched; else they are read twice, to measure the
// UTF-8 and then to write it into a block of exactly its size. `pieceBytes`
// is the size of the pieces read. On any other outcome than kDecoded `*text`
// is unchanged. Throws std::bad_alloc only, for the buffer; a refused block
// is kNoMemory.
// Requires: skip <= count, pieceBytes > 0.
StreamedText readDecoded(ByteSource& source, std::uint32_t count, std::uint32_t skip, const TextDecoder& decoder,
                         String<unsigned char>* text, std::size_t pieceBytes = kStreamPieceBytes);

}  // namespace Kelvo
