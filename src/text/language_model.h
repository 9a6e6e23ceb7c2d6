// How plausible a decoded text is as writing in one language: the cost, in
// half bits, of its characters and of each character after its neighbour,
// from figures measured on translated text (language_tables.inc). A wrong
// code page turns letters into symbols, control characters and letter pairs
// no language writes, and so costs more than the right one. The tables are
// constant data: any thread may score.
#pragma once

#include <cstdint>
#include <string_view>

namespace Kelvo {

// A language of the tables, by its index; kNoLanguage scores with no
// figures, only by what any script allows (letters of one script per word,
// no symbols inside words, no control characters).
using LanguageIndex = std::int32_t;
inline constexpr LanguageIndex kNoLanguage = -1;

// The index of the language `code` ("pl", "zh_CN", ...), or kNoLanguage.
LanguageIndex languageNamed(std::string_view code);

// The number of languages; their indices run from 0 to one less.
inline constexpr LanguageIndex kLanguageCount = 38;

struct TextCost {
  std::uint64_t cost = 0;        // in half bits; lower is more plausible
  std::uint32_t characters = 0;  // characters beyond ASCII that were scored
  std::uint32_t familiar = 0;    // of them, those the language often writes
};

// The cost of the `count` UTF-16 units at `units` as text in `language`.
// Scoring stops as soon as the cost exceeds `bound`: a text that cannot win
// is not scored to its end, and its cost is then only known to exceed it.
TextCost costOf(const char16_t* units, std::uint32_t count, LanguageIndex language, std::uint64_t bound);

// The cost of one character that is a control character or a byte the code
// page does not define: more than any character a language writes.
inline constexpr std::uint32_t kInvalidCharacterCost = 90;

}  // namespace Kelvo
