// Decoding whole texts written in a Unicode form (UTF-8, or UTF-16 or UTF-32
// in a given byte order) to UTF-8 without ICU's converters, with exactly the
// results ICU's converters of those names give: a character that is not
// well-formed in its form becomes one U+FFFD, a byte-order mark inside the
// text is kept as U+FEFF, and the result is always strict UTF-8. Free
// functions without state; any thread may call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Kelvo {

enum class UnicodeForm { kUtf8, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be };

// The form a converter name names as ICU compares names ("UTF-16LE",
// "utf16le", "UTF16-LE" ...): UTF-8, and UTF-16 and UTF-32 with their byte
// order in the name. Nothing for any other name, the forms without a byte
// order included ("UTF-16", whose byte-order mark ICU reads and drops).
std::optional<UnicodeForm> unicodeFormNamed(std::string_view name);

// Decoding policy, as ICU's converters decode: in UTF-8 each maximal
// ill-formed subsequence (a lead byte with as many valid continuation bytes as
// follow it, or one byte) becomes one U+FFFD. In UTF-16 a surrogate without
// its partner becomes one U+FFFD, and so does an odd last byte, with a high
// surrogate before it if there is one. In UTF-32 a unit above U+10FFFF or in
// the surrogates becomes one U+FFFD, and so do the last one to three bytes
// that make no whole unit.

// The number of bytes of the UTF-8 that the `length` bytes at `text` in
// `form` decode to.
std::uint64_t decodedLength(UnicodeForm form, const std::uint8_t* text, std::size_t length);

// Writes the UTF-8 that the `length` bytes at `text` in `form` decode to, all
// decodedLength(form, text, length) bytes of it, to `out`; no terminator.
void decodeInto(UnicodeForm form, const std::uint8_t* text, std::size_t length, std::uint8_t* out);

// The same for a text that comes in pieces, one piece of `length` bytes at
// `text` at a time; `last` tells that no bytes follow the piece. The
// characters that begin in the piece are taken, but for those of its last
// three bytes when more follow, since a character that begins there may go
// on into the next piece; the result is the number of bytes taken, and the
// rest begin the next piece. Pieces decode to what the whole text decodes
// to. measurePiece adds the UTF-8 length to `*decoded`; decodePiece writes
// the UTF-8 at `*out` and moves `*out` past it.
std::size_t measurePiece(UnicodeForm form, const std::uint8_t* text, std::size_t length, bool last,
                         std::uint64_t* decoded);
std::size_t decodePiece(UnicodeForm form, const std::uint8_t* text, std::size_t length, bool last, std::uint8_t** out);

}  // namespace Kelvo
