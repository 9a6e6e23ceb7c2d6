#include "text/language_model.h"

#include <cassert>
#include <iterator>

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

constexpr char32_t kSpace = U' ';
// A pair the tables do not hold costs its second character's own cost and this.
constexpr std::uint32_t kUnseenPairCost = 4;
// A character the language's table does not hold.
constexpr std::uint32_t kUnknownCost = 60;
// A symbol between two letters, as a wrong code page makes of a letter.
constexpr std::uint32_t kSymbolInWordCost = 30;
// A letter right after a letter of another script.
constexpr std::uint32_t kMixedScriptCost = 40;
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

// The cost of `c` after `previous` in `language`, and whether the language
// often writes `c`.
std::uint32_t characterCost(LanguageIndex language, char32_t previous, char32_t c, bool* familiar) {
  if (language == kNoLanguage) {
    const Script script = scriptOf(c);
    *familiar = script != Script::kNone;
    if (c == kSpace) return kNoLanguageSpaceCost;
    if (c < 0x80) return kNoLanguageAsciiCost;
    return script == Script::kNone ? kNoLanguageSymbolCost : kNoLanguageLetterCost;
  }
  const int pair = findPair(language, previous, c);
  // Only characters beyond ASCII are counted as familiar or not.
  if (pair >= 0 && c < 0x80) return static_cast<std::uint32_t>(pair);
  const int single = findSingle(language, c);
  // Ideographic writing uses thousands of characters, most of them rare: any
  // of them is familiar, and the costs tell common from rare.
  const Script script = scriptOf(c);
  *familiar = (single >= 0 && static_cast<std::uint32_t>(single) <= kFamiliarCost) || script == Script::kCjk ||
              script == Script::kHangul;
  if (pair >= 0) return static_cast<std::uint32_t>(pair);
  if (single >= 0) return static_cast<std::uint32_t>(single) + kUnseenPairCost;
  return kUnknownCost;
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

TextCost costOf(const char16_t* units, std::uint32_t count, LanguageIndex language, std::uint64_t bound) {
  TextCost result;
  char32_t previous = kSpace;
  Script previousScript = Script::kNone;
  bool symbolAfterLetter = false;  // the previous character is a symbol that follows a letter
  for (std::uint32_t i = 0; i < count && result.cost <= bound; ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    }
    if (isInvalid(c)) {
      result.cost += kInvalidCharacterCost;
      ++result.characters;
      previous = kSpace;
      previousScript = Script::kNone;
      symbolAfterLetter = false;
      continue;
    }
    if (isSpace(c)) {
      if (previous == kSpace) continue;
      c = kSpace;
    }
    bool familiar = false;
    result.cost += characterCost(language, previous, c, &familiar);
    const Script script = c == kSpace ? Script::kNone : scriptOf(c);
    if (script == Script::kNone || script == Script::kMark) {
      symbolAfterLetter = script == Script::kNone && c != kSpace && !joinsWords(c) && previousScript > Script::kMark;
    } else {
      if (symbolAfterLetter) result.cost += kSymbolInWordCost;
      symbolAfterLetter = false;
      // Japanese writes kana and kanji side by side, and a hyphen or a mark
      // may join a word to one of another script (Hebrew "ה־TLS").
      if (previousScript > Script::kMark && previousScript != script) result.cost += kMixedScriptCost;
    }
    previousScript = script;
    if (c >= 0x80) {
      ++result.characters;
      if (familiar) ++result.familiar;
    }
    previous = c;
  }
  return result;
}

}  // namespace Kelvo
