// The single-byte code pages that detection weighs (code_page_candidates.inc),
// read through a table of what ICU reads each of their 256 bytes as. ICU
// stays the authority: the first time a page is needed in the process, ICU's
// converter of that name reads every byte, and the table keeps its answers;
// every text of that page is then decoded through the table, with exactly the
// characters ICU's converter gives it (undefined bytes and fallbacks
// included), at the speed of a pass over memory. Tables are made once, even
// when two threads ask first, and live in static storage; any thread may use
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Kelvo {

class SingleBytePage {
 public:
  // The UTF-16 unit ICU reads `byte` as, on its own.
  char16_t unitOf(std::uint8_t byte) const { return units[byte]; }

  // The most UTF-8 bytes that one byte decodes to: 1 to 3.
  std::size_t mostBytesPerByte() const { return mostBytes; }

  // The number of bytes of the UTF-8 that the `length` bytes at `text` decode to.
  std::uint64_t decodedLength(const std::uint8_t* text, std::size_t length) const;

  // Writes the UTF-8 that the `length` bytes at `text` decode to, all
  // decodedLength(text, length) bytes of it, to `out`; no terminator.
  // Returns the byte after it.
  std::uint8_t* decodeInto(const std::uint8_t* text, std::size_t length, std::uint8_t* out) const;

  // Asks ICU's converter `name` for each byte. False, leaving the page
  // unusable, when ICU cannot open it or does not read every byte, alone and
  // in a run of all 256, as one UTF-16 unit of its own.
  bool readFromIcu(const char* name);

 private:
  // Where an entry keeps the length of its UTF-8, which is at most three bytes.
  static constexpr std::size_t kLengthAt = 3;

  char16_t units[256] = {};
  std::uint8_t entries[256][4] = {};  // each byte's UTF-8, then its length at kLengthAt
  std::uint8_t mostBytes = 0;
  std::uint8_t lengthAboveBF = 0;  // the length of every byte C0 to FF, when it is one length; else 0
  bool asciiAsItIs = false;        // bytes below 0x80 are read as themselves
};

// The page `name` names, as ICU compares names without its aliases
// ("windows-1251", "Windows_1251"; not "cp1251"), with its table; null for
// any other name, and when ICU cannot read the page byte by byte (ICU is
// missing, or its converter of that name is not a single-byte one). Throws
// nothing.
const SingleBytePage* singleBytePageNamed(std::string_view name);

}  // namespace Kelvo
