#include "text/language_model.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <iterator>
#include <vector>

namespace Kelvo {

namespace {

// One character, or a pair of neighbouring characters, and its cost in half
// bits. The key is the first character shifted by 21 bits above the second;
// a single character has first 0 (no character that a text passes as the one
// before another is 0). Key 0 marks an empty slot.
struct LanguageSlot {
  std::uint64_t key : 56;
  std::uint64_t cost : 8;
};
static_assert(sizeof(LanguageSlot) == 8);

// A language's open-addressed hash region of kLanguageSlots: small enough to
// stay in the cache while a text is scored, at most half full.
struct LanguageTable {
  const char* code;
  std::uint32_t first;  // its first slot
  std::uint32_t mask;   // its size less one, a power of two less one
};

// Constant data laid out by make_language_tables.py exactly as it is read
// here: nothing is built at run time, and nothing is left when the module
// unloads.
#include "text/language_tables.inc"
static_assert(std::size(kLanguageTables) == kLanguageCount);

// A pair the tables do not hold costs its second character's own cost and this.
constexpr std::uint32_t kUnseenPairCost = 4;
// A character the language's table does not hold.
constexpr std::uint32_t kUnknownCost = 60;
// A character the language writes at least once in about 260,000 (2^-18).
constexpr std::uint32_t kFamiliarCost = 36;

// Costs of the scripts' letters when no language is known.
constexpr std::uint32_t kNoLanguageAsciiCost = 12;
constexpr std::uint32_t kNoLanguageLetterCost = 24;
constexpr std::uint32_t kNoLanguageSymbolCost = 40;
constexpr std::uint32_t kNoLanguageSpaceCost = 4;

enum class Script { kNone, kMark, kLatin, kGreek, kCyrillic, kHebrew, kArabic, kThai, kHangul, kCjk };

Script scriptOf(char32_t c) {
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? Script::kLatin : Script::kNone;
  if (c >= 0xC0 && c <= 0x24F) return c == 0xD7 || c == 0xF7 ? Script::kNone : Script::kLatin;
  if (c == 0xAA || c == 0xBA || c == 0xB5 || (c >= 0x1E00 && c <= 0x1EFF)) return Script::kLatin;
  if (c >= 0x300 && c <= 0x36F) return Script::kMark;
  if (c >= 0x370 && c <= 0x3FF) return c == 0x37E || c == 0x387 ? Script::kNone : Script::kGreek;
  if (c >= 0x400 && c <= 0x52F) return c >= 0x482 && c <= 0x489 ? Script::kMark : Script::kCyrillic;
  if (c == 0x5BE || c == 0x5C0 || c == 0x5C3 || c == 0x5C6) return Script::kNone;  // Hebrew punctuation
  if (c >= 0x591 && c <= 0x5C7) return Script::kMark;
  if (c >= 0x5D0 && c <= 0x5F2) return Script::kHebrew;
  if ((c >= 0x610 && c <= 0x61A) || (c >= 0x64B && c <= 0x65F) || c == 0x670) return Script::kMark;
  if ((c >= 0x620 && c <= 0x6D3) || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC)) {
    return c == 0x640 ? Script::kMark : Script::kArabic;
  }
  if (c >= 0xE01 && c <= 0xE4E) return c == 0xE3F ? Script::kNone : Script::kThai;
  if ((c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3131 && c <= 0x318E)) {
    return Script::kHangul;
  }
  if ((c >= 0x3041 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
      (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF66 && c <= 0xFF9F) || (c >= 0x20000 && c <= 0x2FFFF)) {
    return Script::kCjk;
  }
  return Script::kNone;
}

// Control characters, C1 included, and what the converter puts for bytes it
// cannot decode (U+001A for a single byte, U+FFFD).
bool isInvalid(char32_t c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c < 0xA0) || c == 0xFFFD;
}

// Marks that join the parts of a word: apostrophes, hyphens, the middle dot.
bool joinsWords(char32_t c) {
  return c == 0x2019 || c == 0x2018 || c == 0x2BC || c == 0xB7 || c == 0x2010 || c == 0x2011 || c == 0xAD || c == 0x5BE;
}

// ASCII other than letters, and spaces: what separates words.
bool isSpace(char32_t c) {
  if (c < 0x80) return scriptOf(c) == Script::kNone;
  return c == 0xA0 || (c >= 0x2000 && c <= 0x200F) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

constexpr std::uint64_t keyOf(char32_t first, char32_t second) {
  return (static_cast<std::uint64_t>(first) << 21) | second;
}

// The cost stored for the key, or -1. The slot it starts at is the one
// make_language_tables.py (hash_of) computes. Requires: `language` names a table.
int find(LanguageIndex language, std::uint64_t key) {
  const LanguageTable& table = kLanguageTables[language];
  for (std::uint32_t slot = static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & table.mask;;
       slot = (slot + 1) & table.mask) {
    const LanguageSlot& at = kLanguageSlots[table.first + slot];
    if (at.key == key) return static_cast<int>(at.cost);
    if (at.key == 0) return -1;
  }
}

// The cost of the pair, or -1. Requires: `first` is not 0.
int findPair(LanguageIndex language, char32_t first, char32_t second) {
  assert(first != 0);
  return find(language, keyOf(first, second));
}

int findSingle(LanguageIndex language, char32_t c) { return find(language, keyOf(0, c)); }

// Whether `language` often writes `c`, a character beyond ASCII that is no
// space: one at least as common as kFamiliarCost says; and, since ideographic
// writing uses thousands of characters, most of them rare, any of those,
// whose costs tell common from rare.
bool isFamiliar(LanguageIndex language, char32_t c, Script script) {
  if (language == kNoLanguage) return script != Script::kNone;
  const int single = findSingle(language, c);
  return (single >= 0 && static_cast<std::uint32_t>(single) <= kFamiliarCost) || script == Script::kCjk ||
         script == Script::kHangul;
}

// The cost of `c` after `previous` in `language`.
std::uint32_t characterCost(LanguageIndex language, char32_t previous, char32_t c, Script script) {
  if (language == kNoLanguage) {
    if (c == kSpace) return kNoLanguageSpaceCost;
    if (c < 0x80) return kNoLanguageAsciiCost;
    return script == Script::kNone ? kNoLanguageSymbolCost : kNoLanguageLetterCost;
  }
  const int pair = findPair(language, previous, c);
  if (pair >= 0) return static_cast<std::uint32_t>(pair);
  const int single = findSingle(language, c);
  if (single >= 0) return static_cast<std::uint32_t>(single) + kUnseenPairCost;
  return kUnknownCost;
}

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The scoring's reading of a text, one character at a time, whatever the
// language, a piece at a time (`last` for the last piece; `state` carries
// over between pieces): `charge(previous, c, script)` gets each character
// that is charged for after its neighbour (a run of spaces counts once, as
// one space), and what any language pays is added to `*fixed` and the
// characters beyond ASCII counted in `*characters`, invalid ones included.
// Stops, answering false, when `charge` answers false.
template <typename Charge>
bool readCharacters(TextScorer::State& state, const char16_t* units, std::uint32_t count, bool last,
                    std::uint64_t* fixed, std::uint32_t* characters, Charge&& charge) {
  auto previousScript = static_cast<Script>(state.previousScript);
  const auto one = [&](char32_t c) {
    if (isInvalid(c)) {
      *fixed += kInvalidCharacterCost;
      ++*characters;
      state.previous = kSpace;
      previousScript = Script::kNone;
      state.symbolAfterLetter = false;
      return true;
    }
    if (isSpace(c)) {
      if (state.previous == kSpace) return true;
      c = kSpace;
    }
    const Script script = c == kSpace ? Script::kNone : scriptOf(c);
    if (script == Script::kNone || script == Script::kMark) {
      state.symbolAfterLetter =
          script == Script::kNone && c != kSpace && !joinsWords(c) && previousScript > Script::kMark;
    } else {
      if (state.symbolAfterLetter) *fixed += kSymbolInWordCost;
      state.symbolAfterLetter = false;
      // Japanese writes kana and kanji side by side, and a hyphen or a mark
      // may join a word to one of another script (Hebrew "ה־TLS").
      if (previousScript > Script::kMark && previousScript != script) *fixed += kMixedScriptCost;
    }
    previousScript = script;
    if (c >= 0x80) ++*characters;
    if (!charge(state.previous, c, script)) return false;
    state.previous = c;
    return true;
  };
  const auto read = [&] {
    std::uint32_t i = 0;
    // A high surrogate at the end of the piece before waits for its partner.
    if (state.pending != 0) {
      char32_t c = state.pending;
      state.pending = 0;
      if (count != 0 && isLowSurrogate(units[0])) {
        c = 0x10000 + ((c - 0xD800) << 10) + (units[i++] - 0xDC00);
      } else if (count == 0 && !last) {
        state.pending = static_cast<char16_t>(c);
        return true;
      }
      if (!one(c)) return false;
    }
    for (; i < count; ++i) {
      char32_t c = units[i];
      if (isHighSurrogate(c)) {
        if (i + 1 < count) {
          if (isLowSurrogate(units[i + 1])) c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (!last) {
          state.pending = units[i];
          return true;
        }
      }
      if (!one(c)) return false;
    }
    return true;
  };
  const bool readWhole = read();
  state.previousScript = static_cast<std::uint8_t>(previousScript);
  return readWhole;
}

}  // namespace

LanguageIndex languageNamed(std::string_view code) {
  LanguageIndex index = 0;
  for (const LanguageTable& language : kLanguageTables) {
    if (code == language.code) return index;
    ++index;
  }
  return kNoLanguage;
}

TextScorer::TextScorer(LanguageIndex scoredIn, std::uint64_t costBound) : language(scoredIn), bound(costBound) {}

bool TextScorer::score(const char16_t* units, std::uint32_t count, bool last) {
  if (passed) return false;
  passed = !readCharacters(state, units, count, last, &fixed, &scored.characters,
                           [this](char32_t previous, char32_t c, Script script) {
                             charged += characterCost(language, previous, c, script);
                             if (c >= 0x80 && isFamiliar(language, c, script)) ++scored.familiar;
                             return fixed + charged <= bound;
                           });
  return !passed && fixed + charged <= bound;
}

TextCost TextScorer::result() const {
  TextCost cost = scored;
  cost.cost = fixed + charged;
  return cost;
}

TextCost costOf(const char16_t* units, std::uint32_t count, LanguageIndex language, std::uint64_t bound) {
  TextScorer scorer(language, bound);
  scorer.score(units, count, true);
  return scorer.result();
}

ScoredCharacter scoredCharacter(char32_t c) {
  ScoredCharacter scored;
  scored.character = c;
  if (isInvalid(c)) {
    scored.invalid = true;
  } else if (isSpace(c)) {
    scored.character = kSpace;
    scored.space = true;
  } else {
    const Script script = scriptOf(c);
    scored.script = static_cast<std::uint8_t>(script);
    scored.letter = script > Script::kMark;
    scored.symbol = script == Script::kNone && !joinsWords(c);
  }
  return scored;
}

PairCounts pairCountsOf(const char16_t* units, std::uint32_t count) {
  PairCounts counts;
  std::vector<std::uint64_t> keys;
  keys.reserve(count);
  TextScorer::State state;
  readCharacters(state, units, count, true, &counts.fixedCost, &counts.characters,
                 [&keys](char32_t previous, char32_t c, Script) {
                   keys.push_back(keyOf(previous, c));
                   return true;
                 });
  std::sort(keys.begin(), keys.end());
  for (std::size_t at = 0; at < keys.size();) {
    const std::size_t end =
        static_cast<std::size_t>(std::upper_bound(keys.begin() + at, keys.end(), keys[at]) - keys.begin());
    counts.pairs.push_back(CharacterPair{static_cast<char32_t>(keys[at] >> 21),
                                         static_cast<char32_t>(keys[at] & 0x1FFFFF),
                                         static_cast<std::uint32_t>(end - at)});
    at = end;
  }
  // The most frequent first: a text that cannot win passes the bound sooner.
  std::stable_sort(counts.pairs.begin(), counts.pairs.end(),
                   [](const CharacterPair& a, const CharacterPair& b) { return a.count > b.count; });
  return counts;
}

ByteSample byteSampleOf(const std::uint8_t* bytes, std::uint32_t count) {
  ByteSample described;
  // Pairs sorted by their two bytes, a byte at a time, then counted.
  std::vector<std::uint16_t> keys(count);
  std::vector<std::uint16_t> sorted(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    keys[i] = static_cast<std::uint16_t>((i == 0 ? std::uint8_t{0x20} : bytes[i - 1]) << 8 | bytes[i]);
    ++described.counts[bytes[i]];
  }
  for (const int shift : {0, 8}) {
    std::uint32_t buckets[257] = {};
    for (const std::uint16_t key : keys) ++buckets[((key >> shift) & 0xFF) + 1];
    for (int b = 0; b < 256; ++b) buckets[b + 1] += buckets[b];
    for (const std::uint16_t key : keys) sorted[buckets[(key >> shift) & 0xFF]++] = key;
    keys.swap(sorted);
  }
  for (std::uint32_t at = 0; at < count;) {
    std::uint32_t end = at + 1;
    while (end < count && keys[end] == keys[at]) ++end;
    described.pairs.push_back(ByteSample::Pair{static_cast<std::uint8_t>(keys[at] >> 8),
                                               static_cast<std::uint8_t>(keys[at] & 0xFF), end - at});
    at = end;
  }
  std::sort(described.pairs.begin(), described.pairs.end(),
            [](const ByteSample::Pair& a, const ByteSample::Pair& b) { return a.count > b.count; });
  // The neighbours of each byte beyond ASCII, by the byte in the middle.
  std::uint32_t starts[129] = {};
  for (std::uint32_t i = 0; i + 1 < count; ++i) {
    if (bytes[i] >= 0x80) ++starts[bytes[i] - 0x80 + 1];
  }
  for (int m = 0; m < 128; ++m) starts[m + 1] += starts[m];
  std::copy(std::begin(starts), std::end(starts), std::begin(described.aroundStart));
  described.around.resize(starts[128]);
  for (std::uint32_t i = 0; i + 1 < count; ++i) {
    if (bytes[i] < 0x80) continue;
    described.around[starts[bytes[i] - 0x80]++] =
        ByteSample::Around{i == 0 ? std::uint8_t{0x20} : bytes[i - 1], bytes[i + 1]};
  }
  return described;
}

PairCounts pairCountsOf(const ByteSample& sample, const ScoredCharacter (&characters)[256]) {
  PairCounts counts;
  for (int byte = 0; byte < 256; ++byte) {
    const std::uint32_t times = sample.counts[byte];
    if (times == 0) continue;
    if (characters[byte].invalid) {
      counts.fixedCost += std::uint64_t{times} * kInvalidCharacterCost;
      counts.characters += times;
    } else if (!characters[byte].space && characters[byte].character >= 0x80) {
      counts.characters += times;
    }
  }
  counts.pairs.reserve(sample.pairs.size());
  for (const ByteSample::Pair& pair : sample.pairs) {
    const ScoredCharacter& before = characters[pair.before];
    const ScoredCharacter& at = characters[pair.byte];
    if (at.invalid) continue;
    // An invalid character, like a space, leaves the next one at a word's start.
    const char32_t previous = before.invalid || before.space ? kSpace : before.character;
    if (at.space && previous == kSpace) continue;
    if (at.letter && before.letter && before.script != at.script) {
      counts.fixedCost += std::uint64_t{pair.count} * kMixedScriptCost;
    }
    counts.pairs.push_back(CharacterPair{previous, at.character, pair.count});
  }
  // A letter after a symbol after a letter: only bytes beyond ASCII read as
  // symbols, since ASCII other than letters is a space.
  for (int middle = 0; middle < 128; ++middle) {
    if (!characters[0x80 + middle].symbol) continue;
    for (std::uint32_t i = sample.aroundStart[middle]; i < sample.aroundStart[middle + 1]; ++i) {
      const ByteSample::Around& around = sample.around[i];
      if (characters[around.before].letter && characters[around.after].letter) counts.fixedCost += kSymbolInWordCost;
    }
  }
  return counts;
}

TextCost costOf(const PairCounts& counts, LanguageIndex language, std::uint64_t bound) {
  TextCost result;
  result.cost = counts.fixedCost;
  result.characters = counts.characters;
  for (const CharacterPair& pair : counts.pairs) {
    if (result.cost > bound) return result;
    // Only the costs without a language need the character's script.
    const Script script = language == kNoLanguage ? scriptOf(pair.character) : Script::kNone;
    result.cost += std::uint64_t{pair.count} * characterCost(language, pair.previous, pair.character, script);
  }
  if (result.cost > bound) return result;
  // Only a text that may win is told how familiar its characters are.
  for (const CharacterPair& pair : counts.pairs) {
    if (pair.character >= 0x80 && isFamiliar(language, pair.character, scriptOf(pair.character))) {
      result.familiar += pair.count;
    }
  }
  return result;
}

}  // namespace Kelvo
