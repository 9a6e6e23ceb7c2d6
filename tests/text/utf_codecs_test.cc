/*
 * Tests the UTF conversions against tables of byte strings. widenStrict turns strict UTF-8 into a
 * terminated UTF-16 buffer and gives an empty buffer on refusal. isLegalUtf8Sequence judges only
 * the first character. isStrictUtf8 and replaceIllFormedUtf8 check and repair whole texts.
 * utf8ToUtf16 and utf16ToUtf8 write into a caller's buffer of fixed capacity and report a
 * byte-order mark. toWideString and toNarrowString are the std::string forms.
 */
#include "text/utf_codecs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reference_conversions.h"

namespace Kelvo {
namespace {

const std::uint8_t* bytesOf(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }
// The conversions take 32-bit lengths, so the size is narrowed here.
std::uint32_t sizeOf(std::string_view text) { return static_cast<std::uint32_t>(text.size()); }

TEST(UtfCodecs, WidenStrictRefusesWhatIsNotStrictUtf8) {
  struct Case {
    const char* name;
    std::string_view bytes;
    std::u16string_view units;  // empty when refused
  };
  const Case cases[] = {
      {"Ascii", "abc", u"abc"},
      {"TwoAndThreeBytes", "\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
      {"FourBytesBecomeASurrogatePair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"Largest", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
      {"Overlong", "\xC0\xAF", u""},
      {"Surrogate", "\xED\xA0\x80", u""},
      {"AboveU10FFFF", "\xF4\x90\x80\x80", u""},
      {"CutOffByTheEnd", "ab\xE2\x82", u""},
      {"LoneContinuation", "a\x80", u""},
      {"Empty", "", u""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The result is a heap buffer ended by a zero unit, released with std::free; a refused input
    // gives an empty buffer, not null.
    char16_t* units = widenStrict(bytesOf(row.bytes), sizeOf(row.bytes));
    ASSERT_NE(units, nullptr);
    // The view reads up to the terminating zero, so a refused input compares equal to the empty
    // expectation.
    EXPECT_EQ(std::u16string_view(units), row.units);
    std::free(units);
  }
  // A null input with a nonzero length still yields an allocated, empty, terminated buffer.
  char16_t* none = widenStrict(nullptr, 5);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none[0], 0);
  std::free(none);
}

TEST(UtfCodecs, LegalSequenceJudgesOnlyTheFirstCharacter) {
  struct Case {
    const char* name;
    std::string_view bytes;
    bool legal;
  };
  const Case cases[] = {
      {"Ascii", "a", true},
      {"OnlyFirstCharacterCounts", "a\xFF", true},
      {"ZeroByte", {"\x00", 1}, true},
      {"Empty", "", false},
      {"LoneContinuation", "\x80", false},
      {"OverlongTwoBytes", "\xC0\xAF", false},
      {"SmallestTwoBytes", "\xC2\x80", true},
      {"BadContinuation", "\xC2\x41", false},
      {"OverlongThreeBytes", "\xE0\x80\x80", false},
      {"SmallestThreeBytes", "\xE0\xA0\x80", true},
      {"LastBeforeSurrogates", "\xED\x9F\xBF", true},
      {"Surrogate", "\xED\xA0\x80", false},
      {"OverlongFourBytes", "\xF0\x80\x80\x80", false},
      {"SmallestFourBytes", "\xF0\x90\x80\x80", true},
      {"Largest", "\xF4\x8F\xBF\xBF", true},
      {"AboveU10FFFF", "\xF4\x90\x80\x80", false},
      {"LeadAboveF4", "\xF5\x80\x80\x80", false},
      {"FiveBytes", "\xF8\x88\x80\x80\x80", false},
      {"CutOffByTheEnd", "\xE2\x82", false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The function takes a begin and an end pointer; for Empty they are equal and the answer is
    // false.
    EXPECT_EQ(isLegalUtf8Sequence(bytesOf(row.bytes), bytesOf(row.bytes) + row.bytes.size()), row.legal);
  }
}

// In this table, a row is strict exactly when its repaired text equals its input; every other row
// gets at least one replacement.
TEST(UtfCodecs, RepairPolicyReplacesEachIllFormedSubsequence) {
  struct Case {
    const char* name;
    std::string_view bytes;
    bool strict;  // isStrictUtf8 before the repair
    std::string_view repaired;
  };
  const Case cases[] = {
      {"ValidKeptWithZeros", {"a\x00\xC3\xA9\xF0\x9F\x98\x80", 8}, true, {"a\x00\xC3\xA9\xF0\x9F\x98\x80", 8}},
      {"Empty", "", true, ""},
      {"LoneBytes",
       "a\xFF\xC0"
       "b",
       false,
       "a\xEF\xBF\xBD\xEF\xBF\xBD"
       "b"},
      // A lead byte with its valid continuations is one subsequence.
      {"TruncatedSequence",
       "\xE2\x82"
       "a",
       false,
       "\xEF\xBF\xBD"
       "a"},
      {"TruncatedAtTheEnd", "a\xF0\x9F\x98", false, "a\xEF\xBF\xBD"},
      // The second byte is out of range for the lead: each byte stands alone.
      {"Surrogate", "\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"Overlong", "\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"AboveU10FFFF", "\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      // Runs of ASCII are checked eight bytes at a time: what follows one is still judged.
      {"IllFormedAfterAsciiRun",
       "abcdefghijklmnop\xFF"
       "q",
       false,
       "abcdefghijklmnop\xEF\xBF\xBD"
       "q"},
      {"SequenceAcrossEightByteBoundary", "abcdefg\xC3\xA9hijklmnop", true, "abcdefg\xC3\xA9hijklmnop"},
      {"TruncatedAfterAsciiRun", "abcdefghi\xE2\x82", false, "abcdefghi\xEF\xBF\xBD"},
      // The check goes on at the first byte of a word that is not ASCII.
      {"SequenceInsideAWord",
       "abcde\xE2\x82\xAC"
       "ghijkl",
       true,
       "abcde\xE2\x82\xAC"
       "ghijkl"},
      {"IllFormedLastInAWord", "abcdefg\xFFhijklmno", false, "abcdefg\xEF\xBF\xBDhijklmno"},
      {"IllFormedAfterASequenceInTheSameWord",
       "ab\xC3\xA9"
       "z\x80"
       "zyxwvu",
       false,
       "ab\xC3\xA9"
       "z\xEF\xBF\xBD"
       "zyxwvu"},
      // Two-byte characters are taken on a short path: its refusals.
      {"TwoByteCutAtTheEnd", "abc\xC3", false, "abc\xEF\xBF\xBD"},
      {"TwoByteWithoutContinuation", "\xC3(", false, "\xEF\xBF\xBD("},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Each row is checked on both calls, so the check and the repair must agree on which bytes are
    // ill-formed.
    EXPECT_EQ(isStrictUtf8(bytesOf(row.bytes), sizeOf(row.bytes)), row.strict);
    EXPECT_EQ(replaceIllFormedUtf8(bytesOf(row.bytes), sizeOf(row.bytes)), row.repaired);
  }
}

// utf8ToUtf16 returns the number of units written, or -1 for input it cannot read or output that
// does not fit. It reports through the last argument whether a leading byte-order mark was
// dropped.
TEST(UtfCodecs, LenientDecoderAcceptsOverlongAndSurrogateForms) {
  struct Case {
    const char* name;
    std::string_view bytes;
    std::uint32_t capacity;
    std::int32_t result;
    std::u16string_view units;
    bool mark;
  };
  const Case cases[] = {
      {"Ascii", "ab", 8, 2, u"ab", false},
      {"MarkDropped",
       "\xEF\xBB\xBF"
       "a",
       8, 1, u"a", true},
      {"Overlong", "\xC0\xAF", 8, 1, u"/", false},
      {"Surrogate", "\xED\xA0\x80", 8, 1, u"\xD800", false},
      {"SurrogatePair", "\xF0\x9F\x98\x80", 8, 2, u"\xD83D\xDE00", false},
      {"AboveU10FFFF", "\xF4\x90\x80\x80", 8, -1, u"", false},
      {"LoneContinuation", "\x80", 8, -1, u"", false},
      {"LeadAboveF7", "\xF8\x88\x80\x80\x80", 8, -1, u"", false},
      {"MissingContinuation",
       "\xE2\x82"
       "a",
       8, -1, u"", false},
      {"CutOffByTheEnd", "\xE2\x82", 8, -1, u"", false},
      {"ExactCapacity", "abc", 3, 3, u"abc", false},
      {"NoRoom", "abc", 2, -1, u"", false},
      {"NoRoomForThePair", "a\xF0\x9F\x98\x80", 2, -1, u"", false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    std::vector<char16_t> out(row.capacity);
    // The flag starts as the opposite of the expected value, so the test sees that the call wrote
    // it.
    bool mark = !row.mark;
    const std::int32_t result = utf8ToUtf16(bytesOf(row.bytes), sizeOf(row.bytes), out.data(), row.capacity, &mark);
    EXPECT_EQ(result, row.result);
    // On -1 neither the output nor the flag is checked.
    if (result >= 0) {
      EXPECT_EQ(std::u16string_view(out.data(), static_cast<std::size_t>(result)), row.units);
      EXPECT_EQ(mark, row.mark);
    }
  }
}

// utf16ToUtf8 returns the number of bytes written or -1. With the mark flag set, three bytes go
// before the text, so "a" becomes 4 bytes. A lone low surrogate is written as a three-byte form,
// while a high surrogate not followed by a low one is refused.
TEST(UtfCodecs, EncoderRefusesAnUnpairedHighSurrogate) {
  struct Case {
    const char* name;
    std::u16string_view units;
    std::uint32_t capacity;
    bool mark;
    std::int32_t result;
    std::string_view bytes;
  };
  const Case cases[] = {
      {"OneToThreeBytes", u"a\u00E9\u20AC", 16, false, 6, "a\xC3\xA9\xE2\x82\xAC"},
      {"SurrogatePair", u"\xD83D\xDE00", 16, false, 4, "\xF0\x9F\x98\x80"},
      {"LoneHighSurrogate", u"\xD800", 16, false, -1, ""},
      {"HighSurrogateBeforeAnotherUnit",
       u"\xD800"
       "a",
       16, false, -1, ""},
      {"LoneLowSurrogate", u"\xDC00", 16, false, 3, "\xED\xB0\x80"},
      {"MarkFirst", u"a", 16, true, 4,
       "\xEF\xBB\xBF"
       "a"},
      {"NoRoomForTheMark", u"", 2, true, -1, ""},
      {"ExactCapacity", u"\u20AC", 3, false, 3, "\xE2\x82\xAC"},
      {"NoRoom", u"\u20AC", 2, false, -1, ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    std::vector<std::uint8_t> out(row.capacity);
    const std::int32_t result =
        utf16ToUtf8(row.units.data(), static_cast<std::uint32_t>(row.units.size()), out.data(), row.capacity, row.mark);
    EXPECT_EQ(result, row.result);
    if (result >= 0) {
      EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(result)),
                row.bytes);
    }
  }
}

TEST(UtfCodecs, StringFormsStopAtZeroAndAreEmptyOnFailure) {
  // Both directions round-trip a four-byte character through a surrogate pair.
  EXPECT_EQ(toWideString("h\xC3\xA9\xF0\x9F\x98\x80"), u"h\u00E9\U0001F600");
  // A leading byte-order mark is dropped, as in utf8ToUtf16.
  EXPECT_EQ(toWideString("\xEF\xBB\xBF"
                         "a"),
            u"a");
  // Conversion stops at the first zero, so only "a" is kept.
  EXPECT_EQ(toWideString(std::string("a\0b", 3)), u"a");
  // Any failure of the underlying conversion gives an empty string, not a partial one.
  EXPECT_EQ(toWideString("a\xFF"), u"");
  EXPECT_EQ(toNarrowString(u"h\u00E9\U0001F600"), "h\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(toNarrowString(std::u16string(u"a\0b", 3)), "a");
  EXPECT_EQ(toNarrowString(u"a\xD800"), "");
}

}  // namespace
}  // namespace Kelvo
