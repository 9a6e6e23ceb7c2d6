#include "text/unicode_decoders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvo {
namespace {

const std::uint8_t* bytesOf(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

// The text decoded through both calls; the length must be what is written.
std::string decoded(UnicodeForm form, std::string_view text) {
  const std::uint64_t length = decodedLength(form, bytesOf(text), text.size());
  // A guard byte after the room that the length promises must stay untouched.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(length) + 1, 0xA5);
  decodeInto(form, bytesOf(text), text.size(), out.data());
  EXPECT_EQ(out.back(), 0xA5) << "wrote past the length it measured";
  return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(length));
}

TEST(UnicodeDecoders, NamesAreMatchedAsIcuMatchesThem) {
  const struct {
    const char* name;
    std::optional<UnicodeForm> form;
  } rows[] = {
      {"UTF-8", UnicodeForm::kUtf8},
      {"UTF8", UnicodeForm::kUtf8},  // as signature detection names it
      {"utf_8", UnicodeForm::kUtf8},
      {"UTF-16LE", UnicodeForm::kUtf16Le},
      {"UTF16-LE", UnicodeForm::kUtf16Le},
      {"utf16le", UnicodeForm::kUtf16Le},
      {"UTF-16BE", UnicodeForm::kUtf16Be},
      {"UTF32-LE", UnicodeForm::kUtf32Le},
      {"UTF-32BE", UnicodeForm::kUtf32Be},
      // ICU reads these with a byte-order mark of their own, which it drops: not ours.
      {"UTF-16", std::nullopt},
      {"UTF-32", std::nullopt},
      {"UTF-7", std::nullopt},
      {"UTF-16LEX", std::nullopt},
      {"UTF-1", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(unicodeFormNamed(row.name), row.form);
  }
}

struct DecodeCase {
  const char* name;
  UnicodeForm form;
  std::string text;
  std::string utf8;
};

constexpr std::string_view kFffd = "\xEF\xBF\xBD";

TEST(UnicodeDecoders, DecodeAsIcuDecodes) {
  // Sixteen ASCII characters in UTF-16LE: one whole block of the fast path.
  const std::string asciiLe = [] {
    std::string text;
    for (char c : std::string_view("abcdefghijklmnop")) text += {c, '\0'};
    return text;
  }();
  const std::string asciiBe = [] {
    std::string text;
    for (char c : std::string_view("abcdefghijklmnop")) text += {'\0', c};
    return text;
  }();
  const std::string fffd(kFffd);
  const DecodeCase cases[] = {
      {"Utf8Unchanged", UnicodeForm::kUtf8, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"Utf8MarkKept", UnicodeForm::kUtf8,
       "\xEF\xBB\xBF"
       "a",
       "\xEF\xBB\xBF"
       "a"},
      {"Utf8ZeroKept", UnicodeForm::kUtf8, {"a\0b", 3}, {"a\0b", 3}},
      // Each maximal ill-formed subsequence is one U+FFFD.
      {"Utf8CutSequence", UnicodeForm::kUtf8, "\xE1\x80\xE1\x80\x80", fffd + "\xE1\x80\x80"},
      {"Utf8CutAtTheEnd", UnicodeForm::kUtf8, "a\xF0\x9F\x98", "a" + fffd},
      {"Utf8Surrogate", UnicodeForm::kUtf8, "\xED\xA0\x80", fffd + fffd + fffd},
      {"Utf8Overlong", UnicodeForm::kUtf8, "\xC0\xAF", fffd + fffd},
      {"Utf8FiveBytes", UnicodeForm::kUtf8, "\xF8\x88\x80\x80\x80", fffd + fffd + fffd + fffd + fffd},
      {"Utf8AfterAsciiRun", UnicodeForm::kUtf8,
       "abcdefghijklmnopq\xFF"
       "r",
       "abcdefghijklmnopq" + fffd + "r"},

      {"Utf16LeCharacters",
       UnicodeForm::kUtf16Le,
       {"A\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE", 10},
       "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"Utf16BeCharacters",
       UnicodeForm::kUtf16Be,
       {"\0A\0\xE9\x20\xAC\xD8\x3D\xDE\x00", 10},
       "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      // A byte-order mark inside the text is a character like any other.
      {"Utf16LeMarkKept",
       UnicodeForm::kUtf16Le,
       {"\xFF\xFE"
        "A\0",
        4},
       "\xEF\xBB\xBF"
       "A"},
      {"Utf16BeMarkKept",
       UnicodeForm::kUtf16Be,
       {"\xFE\xFF\0A", 4},
       "\xEF\xBB\xBF"
       "A"},
      {"Utf16LoneHighThenLetter",
       UnicodeForm::kUtf16Le,
       {"\x00\xD8"
        "A\0",
        4},
       fffd + "A"},
      {"Utf16LoneLow",
       UnicodeForm::kUtf16Le,
       {"\x00\xDC"
        "A\0",
        4},
       fffd + "A"},
      {"Utf16TwoHighsThenLow", UnicodeForm::kUtf16Le, {"\x00\xD8\x00\xD8\x00\xDC", 6}, fffd + "\xF0\x90\x80\x80"},
      {"Utf16HighAtTheEnd", UnicodeForm::kUtf16Le, {"A\0\x00\xD8", 4}, "A" + fffd},
      // A high surrogate and an odd byte after it are one cut-off character.
      {"Utf16HighAndOddByte",
       UnicodeForm::kUtf16Le,
       {"\x00\xD8"
        "A",
        3},
       fffd},
      {"Utf16OddByte", UnicodeForm::kUtf16Le, {"A\0B", 3}, "A" + fffd},
      {"Utf16OneByte", UnicodeForm::kUtf16Be, "A", fffd},
      {"Utf16ZeroUnitKept", UnicodeForm::kUtf16Le, {"\0\0A\0", 4}, {"\0A", 2}},
      // After a whole block of ASCII units, what follows is still judged.
      {"Utf16LeAfterAsciiBlock", UnicodeForm::kUtf16Le,
       asciiLe + std::string("\x3D\xD8\x00\xDE"
                             "B",
                             5),
       "abcdefghijklmnop\xF0\x9F\x98\x80" + fffd},
      {"Utf16BeAfterAsciiBlock", UnicodeForm::kUtf16Be, asciiBe + std::string("\x04\x3F\xDC\x00", 4),
       "abcdefghijklmnop\xD0\xBF" + fffd},
      // A pair that straddles two blocks of eight units.
      {"Utf16PairAcrossBlocks", UnicodeForm::kUtf16Le,
       std::string("\xE9\0", 2) + asciiLe.substr(0, 12) + std::string("\x3D\xD8\x00\xDE", 4) + asciiLe,
       "\xC3\xA9"
       "abcdef\xF0\x9F\x98\x80"
       "abcdefghijklmnop"},

      {"Utf32LeCharacters", UnicodeForm::kUtf32Le, {"A\0\0\0\x00\xF6\x01\0", 8}, "A\xF0\x9F\x98\x80"},
      {"Utf32BeCharacters", UnicodeForm::kUtf32Be, {"\0\0\0A\0\x01\xF6\x00", 8}, "A\xF0\x9F\x98\x80"},
      {"Utf32MarkKept", UnicodeForm::kUtf32Le, {"\xFF\xFE\0\0", 4}, "\xEF\xBB\xBF"},
      {"Utf32AboveU10FFFF",
       UnicodeForm::kUtf32Le,
       {"\0\0\x11\0"
        "A\0\0\0",
        8},
       fffd + "A"},
      {"Utf32Surrogate", UnicodeForm::kUtf32Be, {"\0\0\xD8\0\0\0\0A", 8}, fffd + "A"},
      {"Utf32TopByteSet", UnicodeForm::kUtf32Le, {"\0\0\0\x01", 4}, fffd},
      // The last bytes that make no whole unit are one cut-off character.
      {"Utf32ThreeLastBytes", UnicodeForm::kUtf32Le, {"A\0\0\0B\0\0", 7}, "A" + fffd},
      {"Utf32OneByte", UnicodeForm::kUtf32Be, "A", fffd},
  };
  for (const DecodeCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(decoded(row.form, row.text), row.utf8);
  }
}

TEST(UnicodeDecoders, EmptyTextIsNothing) {
  for (const UnicodeForm form : {UnicodeForm::kUtf8, UnicodeForm::kUtf16Le, UnicodeForm::kUtf16Be,
                                 UnicodeForm::kUtf32Le, UnicodeForm::kUtf32Be}) {
    EXPECT_EQ(decodedLength(form, bytesOf(""), 0), 0u);
  }
}

}  // namespace
}  // namespace Kelvo
