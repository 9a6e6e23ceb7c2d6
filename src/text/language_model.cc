#include "text/language_model.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

namespace Kelvo {

namespace {

struct LanguageTable {
  const char* code;
  const char* singles;      // UTF-8, one character per cost
  const char* singleCosts;  // '#' + cost, in half bits
  const char* pairs;        // UTF-8, two characters per cost
  const char* pairCosts;
};

#include "text/language_tables.inc"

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

char32_t nextOfUtf8(const char*& at) {
  const auto lead = static_cast<unsigned char>(*at++);
  if (lead < 0x80) return lead;
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  char32_t c = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) c = (c << 6) | (static_cast<unsigned char>(*at++) & 0x3F);
  return c;
}

// Every language's characters and pairs, each language in an open-addressed
// region of its own (small enough to stay in the cache while a text is
// scored), keyed by the two characters; a single character has kSingle first.
class CostTable final {
 public:
  CostTable() {
    for (const LanguageTable& language : kLanguageTables) {
      const std::size_t entries =
          std::char_traits<char>::length(language.singleCosts) + std::char_traits<char>::length(language.pairCosts);
      Region region{slots.size(), 64};
      while (region.mask < entries * 2) region.mask *= 2;
      slots.resize(slots.size() + region.mask, Slot{kEmpty, 0});
      region.mask -= 1;
      regions.push_back(region);
      const char* single = language.singles;
      for (const char* cost = language.singleCosts; *cost != 0; ++cost) {
        insert(region, keyOf(kSingle, nextOfUtf8(single)), static_cast<std::uint8_t>(*cost - '#'));
      }
      const char* pair = language.pairs;
      for (const char* cost = language.pairCosts; *cost != 0; ++cost) {
        const char32_t first = nextOfUtf8(pair);
        insert(region, keyOf(first, nextOfUtf8(pair)), static_cast<std::uint8_t>(*cost - '#'));
      }
    }
  }

  static const CostTable& instance() {
    static const CostTable* const table = new CostTable();  // never destroyed, like the ICU bindings
    return *table;
  }

  // The cost stored for the pair, or -1. Requires: `language` names a table.
  int find(LanguageIndex language, char32_t first, char32_t second) const {
    const Region& region = regions[static_cast<std::size_t>(language)];
    const std::uint64_t key = keyOf(first, second);
    for (std::size_t slot = hashOf(key, region);; slot = (slot + 1) & region.mask) {
      const Slot& at = slots[region.first + slot];
      if (at.key == key) return at.cost;
      if (at.key == kEmpty) return -1;
    }
  }

  int findSingle(LanguageIndex language, char32_t c) const { return find(language, kSingle, c); }

 private:
  static constexpr char32_t kSingle = 0x3FFFFF;
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

  struct Slot {
    std::uint64_t key;
    std::uint8_t cost;
  };
  struct Region {
    std::size_t first;  // its first slot
    std::size_t mask;   // its size less one, a power of two less one
  };

  static std::uint64_t keyOf(char32_t first, char32_t second) {
    return (static_cast<std::uint64_t>(first) << 22) | second;
  }

  static std::size_t hashOf(std::uint64_t key, const Region& region) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & region.mask;
  }

  void insert(const Region& region, std::uint64_t key, std::uint8_t cost) {
    std::size_t slot = hashOf(key, region);
    while (slots[region.first + slot].key != kEmpty && slots[region.first + slot].key != key) {
      slot = (slot + 1) & region.mask;
    }
    slots[region.first + slot] = Slot{key, cost};
  }

  std::vector<Slot> slots;
  std::vector<Region> regions;
};

// The cost of `c` after `previous` in `language`, and whether the language
// often writes `c`.
std::uint32_t characterCost(const CostTable& table, LanguageIndex language, char32_t previous, char32_t c,
                            bool* familiar) {
  if (language == kNoLanguage) {
    const Script script = scriptOf(c);
    *familiar = script != Script::kNone;
    if (c == kSpace) return kNoLanguageSpaceCost;
    if (c < 0x80) return kNoLanguageAsciiCost;
    return script == Script::kNone ? kNoLanguageSymbolCost : kNoLanguageLetterCost;
  }
  const int pair = table.find(language, previous, c);
  // Only characters beyond ASCII are counted as familiar or not.
  if (pair >= 0 && c < 0x80) return static_cast<std::uint32_t>(pair);
  const int single = table.findSingle(language, c);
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

LanguageIndex languageCount() { return static_cast<LanguageIndex>(std::size(kLanguageTables)); }

TextCost costOf(const char16_t* units, std::uint32_t count, LanguageIndex language, std::uint64_t bound) {
  const CostTable& table = CostTable::instance();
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
    result.cost += characterCost(table, language, previous, c, &familiar);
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
