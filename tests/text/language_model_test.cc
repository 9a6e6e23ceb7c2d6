// Scoring decoded text as writing in a language: the right reading of a text
// costs less than the readings a wrong code page makes of the same bytes.
#include "text/language_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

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

}  // namespace
}  // namespace Kelvo
