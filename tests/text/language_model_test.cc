// Scoring decoded text as writing in a language: the right reading of a text
// costs less than the readings a wrong code page makes of the same bytes.
#include "text/language_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvo {
namespace {

constexpr std::uint64_t kNoBound = std::numeric_limits<std::uint64_t>::max();

TextCost cost(std::u16string_view text, LanguageIndex language, std::uint64_t bound = kNoBound) {
  return costOf(text.data(), static_cast<std::uint32_t>(text.size()), language, bound);
}

TEST(LanguageModel, NamesItsLanguages) {
  for (const char* code :
       {"pl", "cs", "ru", "uk", "el", "tr", "he", "ar", "lt", "lv", "et", "vi", "th", "ja", "zh_CN", "zh_TW", "ko"}) {
    SCOPED_TRACE(code);
    EXPECT_NE(languageNamed(code), kNoLanguage);
  }
  EXPECT_EQ(languageNamed("xx"), kNoLanguage);
  EXPECT_EQ(languageNamed(""), kNoLanguage);
  EXPECT_NE(languageNamed("pl"), languageNamed("cs"));
}

// Each row: the right reading, and a wrong code page's reading of its bytes.
TEST(LanguageModel, TheRightReadingCostsLess) {
  const struct {
    const char* name;
    const char* language;
    std::u16string_view right;
    std::u16string_view wrong;
  } rows[] = {
      {"CzechAsWindows1252", "cs", u"Dobrý večer, pane doktore.", u"Dobrý veèer, pane doktore."},
      // ą and ć become a superscript and a letter: a symbol inside a word.
      {"PolishAsWindows1252", "pl", u"Muszę to związać.", u"Muszê to zwi¹zaæ."},
      {"RussianAsKoi8r", "ru", u"Где ты был всю ночь?", u"цДЕ РШ АШК БЯЧ МНВЭ?"},
      {"UkrainianKoi8uAsKoi8r", "uk", u"Їжак і ґанок є.", u"ЇЖАК ╕ ╜АНОК ╓."},
      {"LithuanianAsWindows1252", "lt", u"Ačiū, viskas gerai.", u"Aèiû, viskas gerai."},
      // Vietnamese in windows-1258 keeps its tone marks as combining characters.
      {"VietnameseAsWindows1252", "vi", u"Kho\u0302ng co\u0301 gi\u0300.", u"KhÃ´ng cÃ³ gÃ¬."},
      {"GreekAsWindows1252", "el", u"Πού ήσουν όλη μέρα;", u"Ðïý Þóïõí üëç ìÝñá;"},
      {"ThaiAsWindows1252", "th", u"ไม่สามารถเปิดแฟ้ม", u"äÁèÊÒÁÒÃ¶à»Ô´á¿éÁ"},
      // A control character, as ISO-8859-1 makes of byte 0x9A, costs more than š.
      {"ControlCharacterForALetter", "cs", u"Vaše šance.", u"Va\u009Ae \u009Aance."},
      {"ReplacementForAByte", "ja", u"おはようございます。", u"おはよう\uFFFDざいます。"},
      {"JapaneseAsChinese", "ja", u"今日は早いね。", u"浠婃棩銇棭銇勩伃銆"},
      // A word of two scripts: a Latin e among Cyrillic letters.
      {"MixedScriptWord", "ru", u"Привет", u"Привeт"},
      // Without figures, letters still beat symbols and control characters.
      {"NoLanguageLettersBeatSymbols", nullptr, u"Dobrý večer", u"Dobr\u00FD ve\u00B1\u00A4er"},
      {"NoLanguageControlCharacters", nullptr, u"señor", u"se\u0091or"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const LanguageIndex language = row.language == nullptr ? kNoLanguage : languageNamed(row.language);
    const TextCost right = cost(row.right, language);
    const TextCost wrong = cost(row.wrong, language);
    EXPECT_LT(right.cost, wrong.cost);
  }
}

// Each row: how many characters beyond ASCII are scored, and how many of them
// the language often writes.
TEST(LanguageModel, CountsTheCharactersBeyondAsciiAndTheFamiliarOnes) {
  const struct {
    const char* name;
    const char* language;
    std::u16string_view text;
    std::uint32_t characters;
    std::uint32_t familiar;
  } rows[] = {
      {"AsciiOnly", "cs", u"Dobry vecer.", 0, 0},
      {"CzechLetters", "cs", u"žluťoučký kůň úpěl.", 8, 8},
      {"ControlCharactersAreNotFamiliar", "cs", u"Va\u009Ae \u009Aance.", 2, 0},
      {"ReplacementIsNotFamiliar", "pl", u"Za\uFFFD\uFFFD", 2, 0},
      // A character beyond the BMP, in its surrogate pair, is one character.
      {"SurrogatePairIsOneCharacter", "zh_CN", u"\U00020000好", 2, 2},
      {"NoBreakSpaceSeparatesWords", "fr", u"Quoi\u00A0?", 0, 0},
      {"NoLanguageLetters", nullptr, u"año", 1, 1},
      {"NoLanguageSymbol", nullptr, u"a±b", 1, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const LanguageIndex language = row.language == nullptr ? kNoLanguage : languageNamed(row.language);
    const TextCost scored = cost(row.text, language);
    EXPECT_EQ(scored.characters, row.characters);
    EXPECT_EQ(scored.familiar, row.familiar);
  }
}

TEST(LanguageModel, InvalidCharactersCostTheirFixedPriceAndEndTheWord) {
  const LanguageIndex polish = languageNamed("pl");
  const std::uint64_t space = cost(u"a ", polish).cost - cost(u"a", polish).cost;
  // The control character costs its price in place of the space, and b then
  // follows a word's end as it does after the space.
  EXPECT_EQ(cost(u"a\u0001b", polish).cost, cost(u"a b", polish).cost - space + kInvalidCharacterCost);
  EXPECT_EQ(cost(u"a\uFFFDb", polish).cost, cost(u"a b", polish).cost - space + kInvalidCharacterCost);
}

TEST(LanguageModel, StopsOnceTheBoundIsPassed) {
  const LanguageIndex czech = languageNamed("cs");
  const std::u16string text = u"Dobrý večer, pane doktore. Prosím, posaďte se.";
  const TextCost whole = cost(text, czech);
  const TextCost stopped = cost(text, czech, 10);
  EXPECT_GT(stopped.cost, 10u);
  EXPECT_LT(stopped.cost, whole.cost);
  EXPECT_EQ(cost(text, czech, whole.cost).cost, whole.cost);  // a bound it meets lets it finish
}

// Every language, and none.
std::vector<LanguageIndex> everyLanguage() {
  std::vector<LanguageIndex> languages{kNoLanguage};
  for (LanguageIndex language = 0; language < kLanguageCount; ++language) languages.push_back(language);
  return languages;
}

// Texts with each thing the scoring charges for, and random ones.
std::vector<std::u16string> textsToScore() {
  std::vector<std::u16string> texts = {
      u"Dobrý večer, pane doktore.  Prosím,\tposaďte se.",
      u"Где ты был всю ночь? Привeт, мир",          // a Latin e among Cyrillic letters
      u"Muszê to zwi¹zaæ. it’s ה־TLS",              // symbols inside words, joiners
      u"Va\u009Ae \u009Aance\u0001x\uFFFD\uFFFDy",  // control characters and replacements
      u"Kho\u0302ng co\u0301 gi\u0300. \u00A0 \u00A0Quoi\u00A0?",
      u"おはようございます。今日は早いね。\U00020000好",
      std::u16string{0xD800, u'a', 0xDC00, u' ', u'b'},  // surrogates without partners
      u"",
  };
  std::mt19937 random(3);
  const char16_t pieces[] = {u'a',      u'Z',      u' ',      u' ',      u'\n',     u'.',      u'\u00E9',
                             u'\u0437', u'\u03B1', u'\u05D0', u'\u0301', u'\u2019', u'\u00B1', u'\u0085',
                             u'\uFFFD', u'\u4E00', u'\uAC00', u'\u00A0', u'\xD83D', u'\xDE00', u'\u0001'};
  for (int round = 0; round < 40; ++round) {
    std::u16string text;
    for (int i = 0, length = 1 + static_cast<int>(random() % 60); i < length; ++i) {
      text += pieces[random() % std::size(pieces)];
    }
    texts.push_back(text);
  }
  return texts;
}

void expectSameCosts(const PairCounts& counts, std::u16string_view text) {
  const auto count = static_cast<std::uint32_t>(text.size());
  for (const LanguageIndex language : everyLanguage()) {
    SCOPED_TRACE(language);
    const TextCost whole = costOf(text.data(), count, language, kNoBound);
    const TextCost counted = costOf(counts, language, kNoBound);
    EXPECT_EQ(counted.cost, whole.cost);
    EXPECT_EQ(counted.characters, whole.characters);
    EXPECT_EQ(counted.familiar, whole.familiar);
    // A bound is passed, or met, alike.
    for (const std::uint64_t bound : {std::uint64_t{0}, whole.cost / 2, whole.cost - 1, whole.cost}) {
      EXPECT_EQ(costOf(counts, language, bound).cost <= bound, whole.cost <= bound);
    }
  }
}

TEST(LanguageModel, PairCountsCostWhatTheTextCosts) {
  for (const std::u16string& text : textsToScore()) {
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    expectSameCosts(pairCountsOf(text.data(), static_cast<std::uint32_t>(text.size())), text);
  }
}

// Pieces of any size, a surrogate pair cut in two included, score as the whole text.
TEST(LanguageModel, ATextScoredInPiecesCostsWhatItCostsWhole) {
  for (const std::u16string& text : textsToScore()) {
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    for (const LanguageIndex language : {kNoLanguage, languageNamed("cs"), languageNamed("ja")}) {
      const TextCost whole = cost(text, language);
      for (std::size_t piece = 1; piece <= 3; ++piece) {
        TextScorer scorer(language, kNoBound);
        for (std::size_t at = 0; at < text.size(); at += piece) {
          const std::size_t length = std::min(piece, text.size() - at);
          scorer.score(text.data() + at, static_cast<std::uint32_t>(length), at + length == text.size());
        }
        if (text.empty()) scorer.score(text.data(), 0, true);
        const TextCost pieces = scorer.result();
        EXPECT_EQ(pieces.cost, whole.cost) << "pieces of " << piece;
        EXPECT_EQ(pieces.characters, whole.characters);
        EXPECT_EQ(pieces.familiar, whole.familiar);
      }
      // Once the bound is passed, the scorer says so and takes no more.
      if (whole.cost > 0) {
        TextScorer bounded(language, whole.cost - 1);
        bool more = true;
        for (std::size_t at = 0; at < text.size() && more; ++at) {
          more = bounded.score(text.data() + at, 1, at + 1 == text.size());
        }
        EXPECT_FALSE(more);
        EXPECT_GT(bounded.result().cost, whole.cost - 1);
      }
    }
  }
}

// A single-byte page's reading of random bytes, counted from the bytes,
// costs what the decoded text costs.
TEST(LanguageModel, AByteSampleReadThroughAPageCostsWhatItsReadingCosts) {
  // Pages of every kind of character beyond ASCII: letters of two scripts,
  // marks, joiners, symbols, spaces, control characters, replacements.
  const char16_t kinds[] = {u'\u0410', u'\u00E9', u'\u0301', u'\u2019', u'\u2013', u'\u00A0',
                            u'\u0085', u'\uFFFD', u'\u03B1', u'\u00B1', u'\u0433', u'\u0416'};
  std::mt19937 random(9);
  for (int page = 0; page < 6; ++page) {
    char16_t units[256];
    ScoredCharacter characters[256];
    for (int byte = 0; byte < 256; ++byte) {
      units[byte] = byte < 0x80 ? static_cast<char16_t>(byte) : kinds[random() % std::size(kinds)];
      if (byte >= 0xC0 && page % 2 == 0) units[byte] = static_cast<char16_t>(0x410 + byte - 0xC0);
      characters[byte] = scoredCharacter(units[byte]);
    }
    for (int round = 0; round < 30; ++round) {
      std::string bytes;
      for (int i = 0, length = static_cast<int>(random() % 80); i < length; ++i) {
        const std::uint32_t pick = random() % 10;
        bytes += static_cast<char>(pick < 4   ? 0x80 + random() % 128
                                   : pick < 6 ? 'a' + random() % 26
                                   : pick < 8 ? ' '
                                   : pick < 9 ? '\n'
                                              : random() % 0x80);
      }
      std::u16string text;
      for (const char byte : bytes) text += units[static_cast<std::uint8_t>(byte)];
      SCOPED_TRACE("page " + std::to_string(page) + ", round " + std::to_string(round));
      const ByteSample sample =
          byteSampleOf(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
      const PairCounts counts = pairCountsOf(sample, characters);
      const PairCounts decoded = pairCountsOf(text.data(), static_cast<std::uint32_t>(text.size()));
      EXPECT_EQ(counts.fixedCost, decoded.fixedCost);
      EXPECT_EQ(counts.characters, decoded.characters);
      expectSameCosts(counts, text);
    }
  }
}

}  // namespace
}  // namespace Kelvo
