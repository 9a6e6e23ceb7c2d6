// Code pages: recognising a text's encoding by the signature at its start,
// and converting any code page to UTF-8, through the ICU binding where the
// plug-in does not decode the code page itself. The
// plug-in's own UTF-8/UTF-16 transcoders are in utf_codecs.h. Free functions
// without state; any thread may call them. UTF-16 text is in machine order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <subcontainer/framework/portable_string.h>

namespace Kelvo {

// Compares the start of the `length` bytes at `text` with the nine known
// signatures (byte-order marks and their equivalents) in a fixed order. On a
// match assigns the encoding's converter name to `name` ("UTF32-BE",
// "UTF32-LE", "UTF16-BE", "UTF16-LE", "UTF8", "UTF7", "SCSU", "BOCU-1",
// "GB-18030") and returns the signature's length in bytes (2, 3 or 4). No
// match returns 0 and leaves `name` as it was. Bytes past `length` never match.
std::uint32_t detectSignature(const std::uint8_t* text, std::uint32_t length, String<char>& name);

// Whether `name`, as detectSignature names encodings, is a stateful one
// ("UTF7", "SCSU", "BOCU-1"): its signature sets the decoder's state, so a
// text that begins with it is decoded from its first byte, signature
// included, and the U+FEFF the decoder makes of the signature is dropped.
// The others' signatures are skipped before decoding.
bool isStatefulEncoding(std::string_view name);

// The `length` bytes at `text`, decoded from the code page `encodingName`
// (any converter name ICU accepts), as UTF-8 into `*result`, on its
// allocator: a block of exactly the UTF-8 length and a terminating zero.
// Zero bytes in the result are kept. Bytes that are illegal or unmappable in
// the source get ICU's default substitution. The text is decoded twice, to
// measure and then to write, so it needs no memory beyond its input and its
// result: UTF-8, UTF-16 and UTF-32 with their byte order named
// (unicode_decoders.h) and the single-byte pages of detection
// (single_byte_pages.h) by the plug-in itself, with ICU's results, and every
// other code page in pieces through ICU's converter. Returns false, with
// `*result` unchanged, when the name or text is null, the length is 0,
// `result` is null, the converter cannot be opened, nothing came out, or the
// result would be 4 GiB or more. Throws std::bad_alloc only.
bool convertToUtf8(const char* encodingName, const std::uint8_t* text, std::uint32_t length,
                   String<unsigned char>* result);

}  // namespace Kelvo
