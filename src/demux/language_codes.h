// Language codes in their two forms: the table that pairs each two-letter
// code with its three-letter code, and the lookup from one form to the other
// used when a stream is chosen by the viewer's language. Both are constant
// data; any thread may call.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace Kelvo {

struct LanguageCodePair {
  std::string_view threeLetter;
  std::string_view twoLetter;
};

inline constexpr std::size_t kLanguageCodeRows = 205;

// Two-letter codes with their three-letter bibliographic codes, in lookup
// order; some rows repeat, and a later row wins in the lookup below.
extern const std::array<LanguageCodePair, kLanguageCodeRows> languageCodeTable;

struct AlternateLanguageCode {
  std::string_view code;
  std::string_view alternate;
};

// Every code of the table once, with its other form as the last row that
// holds the code gives it; sorted by code.
std::span<const AlternateLanguageCode> alternateLanguageCodes();

// The other-length form of `code` ("de" gives "ger", "ger" gives "de"), or
// the empty text when `code` is not in the table. Exact and case-sensitive.
// Throws std::bad_alloc when memory runs out.
std::string alternateLanguageCode(std::string_view code);

}  // namespace Kelvo
