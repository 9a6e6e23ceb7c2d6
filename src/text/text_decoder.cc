/*
 * Each call goes to a single-byte page's table when one is set, else to the Unicode decoder for
 * `form`. named() tries the Unicode forms first, so a name both accept gets the Unicode decoder.
 */
#include "text/text_decoder.h"

#include "text/single_byte_pages.h"

namespace Kelvo {

std::optional<TextDecoder> TextDecoder::named(std::string_view name) {
  if (const std::optional<UnicodeForm> form = unicodeFormNamed(name)) return TextDecoder(*form);
  if (const SingleBytePage* page = singleBytePageNamed(name)) return TextDecoder(page);
  return std::nullopt;
}

std::uint64_t TextDecoder::mostDecodedLength(std::uint64_t length) const {
  if (page != nullptr) return length * page->mostBytesPerByte();
  // A unit, or a last byte or bytes that make none (U+FFFD, three bytes).
  switch (form) {
    case UnicodeForm::kUtf8:
      return length * kMostBytesPerByte;
    case UnicodeForm::kUtf16Le:
    case UnicodeForm::kUtf16Be:
      // Each two-byte unit is at most three UTF-8 bytes and an odd byte becomes U+FFFD: 5 bytes
      // give 2 * 3 + 3 = 9.
      return length / 2 * 3 + (length % 2 == 0 ? 0 : 3);
    case UnicodeForm::kUtf32Le:
    case UnicodeForm::kUtf32Be:
      // Six bytes give one unit of at most four bytes plus three for the two left over: 7.
      return length / 4 * 4 + (length % 4 == 0 ? 0 : 3);
  }
  // Reached only for a `form` outside the cases above; the per-byte bound covers any bytes.
  return length * kMostBytesPerByte;
}

std::size_t TextDecoder::measurePiece(const std::uint8_t* text, std::size_t length, bool last,
                                      std::uint64_t* decoded) const {
  if (page == nullptr) return Kelvo::measurePiece(form, text, length, last, decoded);
  // Each byte of a single-byte page is a character of its own.
  *decoded += page->decodedLength(text, length);
  // Every byte is taken, even when `last` is false, since no byte depends on the ones after it.
  return length;
}

std::size_t TextDecoder::decodePiece(const std::uint8_t* text, std::size_t length, bool last,
                                     std::uint8_t** out) const {
  if (page == nullptr) return Kelvo::decodePiece(form, text, length, last, out);
  *out = page->decodeInto(text, length, *out);
  return length;
}

}  // namespace Kelvo
