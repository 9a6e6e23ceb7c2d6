// How plausible a decoded text is as writing in one language: the cost, in
// half bits, of its characters and of each character after its neighbour,
// from figures measured on translated text (language_tables.inc). A wrong
// code page turns letters into symbols, control characters and letter pairs
// no language writes, and so costs more than the right one. The tables are
// constant data: any thread may score.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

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

// Scoring a text in one language as it comes, a piece at a time: all the
// pieces together get what costOf answers for the whole text.
class TextScorer {
 public:
  TextScorer(LanguageIndex language, std::uint64_t bound);

  // Scores the next `count` units; `last` tells that no more follow (a
  // high surrogate at the end of a piece waits for the next). False once the
  // cost has passed the bound: the rest need not be given.
  bool score(const char16_t* units, std::uint32_t count, bool last);

  // What costOf answers for the units given so far.
  TextCost result() const;

  // Where the reading stands between two pieces.
  struct State {
    char32_t previous = U' ';
    std::uint8_t previousScript = 0;
    bool symbolAfterLetter = false;  // the previous character is a symbol that follows a letter
    char16_t pending = 0;            // a high surrogate that ended the piece before
  };

 private:
  LanguageIndex language;
  std::uint64_t bound;
  State state;
  TextCost scored;            // its characters and familiar ones
  std::uint64_t fixed = 0;    // what any language pays
  std::uint64_t charged = 0;  // what the language charges for the characters
  bool passed = false;
};

// The cost of one character that is a control character or a byte the code
// page does not define: more than any character a language writes.
inline constexpr std::uint32_t kInvalidCharacterCost = 90;
// The cost of a letter that follows a symbol that follows a letter, as a
// wrong code page makes of a letter inside a word.
inline constexpr std::uint32_t kSymbolInWordCost = 30;
// The cost of a letter right after a letter of another script.
inline constexpr std::uint32_t kMixedScriptCost = 40;

// How the scoring takes one character, whatever the language. A text's
// cost is the sum, over its characters but for spaces that follow a space,
// of each one's cost after the one before it (a space as one space;
// kSpace before the first and after an invalid character), and of what any
// language pays: kInvalidCharacterCost for an invalid character,
// kSymbolInWordCost for a letter after a symbol after a letter, and
// kMixedScriptCost for a letter after a letter of another script.
struct ScoredCharacter {
  char32_t character = 0;   // as it is scored: kSpace for a space
  std::uint8_t script = 0;  // the character's script, equal for letters of one script
  bool invalid = false;     // a control character, or what a code page makes of a byte it does not define
  bool space = false;       // a space, or ASCII other than a letter: it separates words
  bool letter = false;      // a letter of a script
  bool symbol = false;      // none of those, nor a mark, nor what joins the parts of a word
};
ScoredCharacter scoredCharacter(char32_t c);

// The space, as the scoring writes it.
inline constexpr char32_t kSpace = U' ';

// A text as the scoring reads it, for scoring in many languages: how often
// each character follows each other one, and what it costs whatever the
// language. Scoring it in a language looks up each pair once instead of
// each character.
struct CharacterPair {
  char32_t previous;   // the character before, as scored
  char32_t character;  // as scored
  std::uint32_t count;
};
struct PairCounts {
  // Each pair at least once; a pair that comes twice counts for both. The
  // most frequent first lets a text that cannot win pass the bound sooner.
  std::vector<CharacterPair> pairs;
  std::uint64_t fixedCost = 0;   // what any language pays
  std::uint32_t characters = 0;  // characters beyond ASCII, invalid ones included
};

// The pair counts of the `count` UTF-16 units at `units`. Throws std::bad_alloc only.
PairCounts pairCountsOf(const char16_t* units, std::uint32_t count);

// What costOf(units, count, language, bound) answers for the text that
// `counts` describes: its cost, characters and familiar ones when the cost is
// at most `bound`; a cost above `bound` when not.
TextCost costOf(const PairCounts& counts, LanguageIndex language, std::uint64_t bound);

// A text of bytes to be read in several single-byte code pages, one
// character a byte: how often each byte follows each other, and the bytes
// beyond ASCII with their neighbours. A code page's reading of it is counted
// from these alone, without decoding the text.
struct ByteSample {
  struct Pair {
    std::uint8_t before;  // 0x20, a space, before the first byte
    std::uint8_t byte;
    std::uint32_t count;
  };
  std::vector<Pair> pairs;  // each pair once, the most frequent first
  std::uint32_t counts[256] = {};
  // A byte beyond ASCII that has one after it, with its neighbours, by the
  // byte in the middle: those of middle 0x80 + i from aroundStart[i] up to
  // aroundStart[i + 1].
  struct Around {
    std::uint8_t before;
    std::uint8_t after;
  };
  std::vector<Around> around;
  std::uint32_t aroundStart[129] = {};
};

// The byte sample of the `count` bytes at `bytes`. Throws std::bad_alloc only.
ByteSample byteSampleOf(const std::uint8_t* bytes, std::uint32_t count);

// The pair counts of the sample read one character a byte, byte b as
// `characters[b]` (scoredCharacter of what the code page reads it as): what
// pairCountsOf makes of the decoded text, when the code page reads each byte
// below 0x80 as itself and none as half a surrogate pair. Throws
// std::bad_alloc only.
PairCounts pairCountsOf(const ByteSample& sample, const ScoredCharacter (&characters)[256]);

}  // namespace Kelvo
