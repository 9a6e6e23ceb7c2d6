// A code page that the plug-in decodes to UTF-8 itself, without ICU's
// converters, with the results ICU's converters give: UTF-8, UTF-16 and
// UTF-32 with their byte order named (unicode_decoders.h), and the
// single-byte pages of detection through their tables (single_byte_pages.h).
// A text is decoded whole or a piece at a time. Small and copyable; any
// thread may use one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "text/unicode_decoders.h"

namespace Kelvo {

class SingleBytePage;

class TextDecoder {
 public:
  // The decoder of the code page `name` names; nothing for a code page that
  // ICU's converter decodes (single_byte_pages.h says when a single-byte
  // page has none).
  static std::optional<TextDecoder> named(std::string_view name);

  // The most UTF-8 bytes that one byte of text decodes to, whatever the bytes.
  static constexpr std::size_t kMostBytesPerByte = 3;

  // The most UTF-8 bytes that `length` bytes of text decode to, whatever they are.
  std::uint64_t mostDecodedLength(std::uint64_t length) const;

  // As measurePiece and decodePiece of unicode_decoders.h: the characters that
  // begin in the `length` bytes at `text` are measured, adding their UTF-8
  // length to `*decoded`, or written at `*out`, moving it past them; but for
  // those of the last three bytes when `last` is false, since more may follow.
  // Returns the number of bytes taken.
  std::size_t measurePiece(const std::uint8_t* text, std::size_t length, bool last, std::uint64_t* decoded) const;
  std::size_t decodePiece(const std::uint8_t* text, std::size_t length, bool last, std::uint8_t** out) const;

 private:
  explicit TextDecoder(UnicodeForm unicodeForm) : form(unicodeForm) {}
  explicit TextDecoder(const SingleBytePage* singleBytePage) : page(singleBytePage) {}

  UnicodeForm form = UnicodeForm::kUtf8;
  const SingleBytePage* page = nullptr;  // decodes in place of `form` when set
};

}  // namespace Kelvo
