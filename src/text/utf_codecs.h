// The plug-in's own Unicode transcoders between UTF-8 and UTF-16, without
// ICU: the strict UTF-8 check and decoder, the repair of ill-formed UTF-8,
// and the lenient decoder and encoder that file names go through. Free
// functions without state; any thread may call them. UTF-16 text is in
// machine order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Kelvo {

// UTF-8 needs at most three bytes per UTF-16 unit (four per surrogate pair).
inline constexpr std::size_t kUtf8BytesPerUtf16Unit = 3;

// True when the bytes from `first` up to `end` begin with one complete, legal
// UTF-8 sequence (no overlong form, no surrogate, nothing above U+10FFFF), as
// byte_scan.h defines it; false for a null `first`.
bool isLegalUtf8Sequence(const std::uint8_t* first, const std::uint8_t* end);

// True when all `count` bytes are strict UTF-8; zero bytes are legal.
bool isStrictUtf8(const std::uint8_t* bytes, std::uint32_t count);

// Decoding policy for bytes that are handed on as UTF-8 without knowing their
// encoding: every legal sequence is kept byte for byte (zero bytes included)
// and each maximal ill-formed subsequence (a lead byte with as many of its
// valid continuation bytes as follow it, or a lone invalid byte) becomes one
// U+FFFD. The result is always strict UTF-8.
std::string replaceIllFormedUtf8(const std::uint8_t* bytes, std::uint32_t count);

// The two transcoders below serve toWideString and toNarrowString; tests and
// the decoding fuzzer call them directly for their failure results.

// Lenient UTF-8 decoder: drops a leading byte-order mark (setting `*hadMark`,
// else clearing it) and accepts overlong forms and encoded surrogates as they
// are. Returns the number of units written to `out`, or -1 for a lone
// continuation byte, a lead byte above F7, a missing continuation byte, a value
// above U+10FFFF or too small a `capacity`; `out` is then partly written.
std::int32_t utf8ToUtf16(const std::uint8_t* bytes, std::uint32_t count, char16_t* out, std::uint32_t capacity,
                         bool* hadMark);

// UTF-16 encoder, writing a byte-order mark first when `writeMark` is set. A
// high surrogate must be followed by a low one; a lone low surrogate is encoded
// as its own value. Returns the number of bytes written to `out`, or -1 for
// an unpaired high surrogate or too small a `capacity`.
std::int32_t utf16ToUtf8(const char16_t* units, std::uint32_t count, std::uint8_t* out, std::uint32_t capacity,
                         bool writeMark);

// `utf8` decoded leniently (a leading byte-order mark dropped), up to its
// first 0 unit; empty when the decoder fails.
std::u16string toWideString(const std::string& utf8);

// `utf16` encoded as UTF-8 without a mark, up to its first 0 byte; empty when
// the encoder fails.
std::string toNarrowString(const std::u16string& utf16);

}  // namespace Kelvo
