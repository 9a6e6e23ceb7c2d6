#include "text/byte_scan.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvo::bytescan {
namespace {

const std::uint8_t* bytesOf(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

std::uint64_t wordOf(const std::uint8_t (&bytes)[8]) { return loadWord(bytes); }

// The index of the lowest flagged byte of `flags`, 8 for none.
int lowestFlag(std::uint64_t flags) { return flags == 0 ? 8 : std::countr_zero(flags) / 8; }

TEST(ByteScan, EachFlagFindsTheFirstMatchingByteOfAWord) {
  if constexpr (std::endian::native != std::endian::little) GTEST_SKIP() << "byte order of the flags";
  struct Flag {
    const char* name;
    std::function<std::uint64_t(std::uint64_t)> flags;
    std::function<bool(std::uint8_t)> matches;
  };
  const Flag flagsUnderTest[] = {
      {"Zero", zeroBytes, [](std::uint8_t b) { return b == 0; }},
      {"EqualLineFeed", [](std::uint64_t w) { return bytesEqual(w, '\n'); }, [](std::uint8_t b) { return b == '\n'; }},
      {"EqualQuote", [](std::uint64_t w) { return bytesEqual(w, '"'); }, [](std::uint8_t b) { return b == '"'; }},
      {"BelowSpace", [](std::uint64_t w) { return bytesBelow(w, 0x20); }, [](std::uint8_t b) { return b < 0x20; }},
      {"BelowHighBit", [](std::uint64_t w) { return bytesBelow(w, 0x80); }, [](std::uint8_t b) { return b < 0x80; }},
      {"NonAscii", nonAsciiBytes, [](std::uint8_t b) { return b >= 0x80; }},
  };
  // Bytes around every border the flags test, put before the byte looked for,
  // where a borrow from a lower byte could disturb a higher one.
  const std::uint8_t neighbours[] = {0x00, 0x01, 0x09, 0x0A, 0x0B, 0x1F, 0x20, 0x21,
                                     0x22, 0x23, 0x7F, 0x80, 0x81, 0xA0, 0xFE, 0xFF};
  for (const Flag& flag : flagsUnderTest) {
    SCOPED_TRACE(flag.name);
    for (int position = 0; position < 8; ++position) {
      for (int value = 0; value < 256; ++value) {
        for (const std::uint8_t before : neighbours) {
          std::uint8_t bytes[8];
          for (int i = 0; i < 8; ++i) bytes[i] = i < position ? before : i == position ? value : before ^ 0x40;
          int expected = 8;
          for (int i = 0; i < 8 && expected == 8; ++i) {
            if (flag.matches(bytes[i])) expected = i;
          }
          ASSERT_EQ(lowestFlag(flag.flags(wordOf(bytes))), expected)
              << "value " << value << " at " << position << " after " << int{before};
        }
      }
    }
  }
}

TEST(ByteScan, SkipsWholeWordsUpToTheFirstFlaggedByteOrTheTail) {
  struct Case {
    const char* name;
    std::size_t length;  // of a run of 'a' with up to two '\n'
    std::size_t first;   // where the first '\n' is; `length` for none
    std::size_t second;  // where another is; `length` for none
    std::size_t stop;    // expected offset of the result
  };
  const bool little = std::endian::native == std::endian::little;
  const Case cases[] = {
      {"Empty", 0, 0, 0, 0},
      {"ShorterThanAWordIsLeftWhole", 7, 3, 7, 0},
      {"FlagInTheFirstWord", 8, 5, 8, little ? 5u : 0u},
      {"FlagOnAWordsFirstByte", 16, 8, 16, 8},
      {"FlagOnAWordsLastByte", 16, 15, 16, little ? 15u : 8u},
      {"FlagInTheTailIsLeftToTheCaller", 20, 17, 20, 16},
      {"NoFlagStopsAtTheTail", 21, 21, 21, 16},
      {"NoFlagAndNoTailStopsAtTheLimit", 24, 24, 24, 24},
      {"OnlyTheFirstFlagCounts", 32, 9, 20, little ? 9u : 8u},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Exactly `length` bytes of their own, so that a read past the limit trips the sanitizer.
    std::vector<std::uint8_t> bytes(row.length, 'a');
    for (const std::size_t at : {row.first, row.second}) {
      if (at < row.length) bytes[at] = '\n';
    }
    const std::uint8_t* const begin = bytes.data();
    const std::uint8_t* const stop =
        skipUnflaggedWords(begin, begin + bytes.size(), [](std::uint64_t w) { return bytesEqual(w, '\n'); });
    EXPECT_EQ(static_cast<std::size_t>(stop - begin), row.stop);
  }
}

// Where a scan may stop in `length` bytes whose first byte of interest is at
// `match` (`length` for none): not past it, and before it only in the tail
// shorter than a word, or, on a big-endian machine, in the word that holds it.
void expectStopsInTime(std::size_t stop, std::size_t match, std::size_t length) {
  EXPECT_LE(stop, match);
  if (stop == match || length - stop < 8) return;
  EXPECT_TRUE(std::endian::native == std::endian::big && match - stop < 8) << "stopped at " << stop;
}

TEST(ByteScan, BlockAndWordScansStopAtTheFirstByteOfInterest) {
  struct Case {
    const char* name;
    std::uint8_t plain;   // the filler
    std::uint8_t marked;  // put at each offset in turn
    bool ascii;           // scan with skipAscii, else for CR, LF and NUL
    bool found;           // whether `marked` is a byte the scan stops at
  };
  const Case cases[] = {
      {"NonAsciiAmongAscii", 'a', 0xC3, true, true},
      {"HighestAsciiBeforeTheLowestOther", 0x7F, 0x80, true, true},
      {"AsciiOnly", 'a', 0x7F, true, false},
      {"LineFeed", 'a', '\n', false, true},
      {"CarriageReturn", 0xFF, '\r', false, true},
      {"Nul", 'z', '\0', false, true},
      // Bytes one away from those looked for are passed over.
      {"NeighboursOfTheBreaks", 0x0B, 0x0C, false, false},
      {"NeighboursOfNul", 0x01, 0xFF, false, false},
  };
  for (const Case& row : cases) {
    // Lengths that give whole blocks, whole words and tails of every size.
    for (std::size_t length = 0; length <= 50; ++length) {
      for (std::size_t offset = 0; offset <= length; ++offset) {
        SCOPED_TRACE(std::string(row.name) + " length " + std::to_string(length) + " offset " + std::to_string(offset));
        std::vector<std::uint8_t> bytes(length, row.plain);
        if (offset < length) bytes[offset] = row.marked;
        const std::size_t match = row.found ? offset : length;
        const std::uint8_t* const begin = bytes.data();
        const std::uint8_t* const stop =
            row.ascii ? skipAscii(begin, begin + length) : skipBytesOtherThan(begin, begin + length, '\0', '\n', '\r');
        expectStopsInTime(static_cast<std::size_t>(stop - begin), match, length);
      }
    }
  }
}

TEST(ByteScan, FinderFindsEachByteOfInterestInTurnAsItsTextIsCut) {
  struct Case {
    const char* name;
    std::vector<std::size_t> breaks;  // offsets of '\n' in 200 bytes of 'a'
  };
  const Case cases[] = {
      {"None", {}},
      {"ShortLines", {0, 1, 5, 9, 30, 31, 62, 63, 64, 65, 127, 128, 150}},
      {"LongLines", {70, 140, 199}},
      {"OnlyInTheLastWindowsTail", {190}},
      {"EveryByte",
       [] {
         std::vector<std::size_t> all(200);
         for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
         return all;
       }()},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    std::vector<std::uint8_t> text(200, 'a');
    for (const std::size_t at : row.breaks) text[at] = '\n';
    const std::uint8_t* const begin = text.data();
    const std::uint8_t* const limit = begin + text.size();
    ByteFinder finder(begin, '\0', '\n', '\r');
    std::size_t from = 0;
    for (std::size_t i = 0; i <= row.breaks.size(); ++i) {
      const std::size_t match = i < row.breaks.size() ? row.breaks[i] : text.size();
      const std::size_t stop = static_cast<std::size_t>(finder.skipTo(begin + from, limit) - begin);
      EXPECT_GE(stop, from);
      expectStopsInTime(stop, match, text.size());
      if (i == row.breaks.size()) break;
      // A reader cuts the line there, as the parser does, and goes on after it.
      text[match] = '\0';
      from = match + 1;
    }
  }
}

TEST(ByteScan, LegalSequenceLengthKnowsEachBorder) {
  struct Case {
    const char* name;
    std::string_view bytes;
    std::uint32_t length;  // expected, 0 for no legal sequence
  };
  const Case cases[] = {
      {"AsciiIsOneByte", "a\x80", 1},
      {"ZeroIsOneByte", {"\0", 1}, 1},
      {"LoneContinuation", "\x80", 0},
      {"C1BeginsOnlyOverlongForms", "\xC1\xBF", 0},
      {"LowestTwoByteLead", "\xC2\x80", 2},
      {"HighestTwoByteLead", "\xDF\xBF", 2},
      {"TwoByteWithoutContinuation", "\xC3\x41", 0},
      {"TwoByteCutOff", "\xC3", 0},
      {"E0OverlongSecond", "\xE0\x9F\xBF", 0},
      {"E0LowestSecond", "\xE0\xA0\x80", 3},
      {"EDLastBeforeSurrogates", "\xED\x9F\xBF", 3},
      {"EDSurrogate", "\xED\xA0\x80", 0},
      {"ThreeByteBadThird", "\xE2\x82\x41", 0},
      {"ThreeByteCutOff", "\xE2\x82", 0},
      {"F0OverlongSecond", "\xF0\x8F\xBF\xBF", 0},
      {"F0LowestSecond", "\xF0\x90\x80\x80", 4},
      {"F4HighestSecond", "\xF4\x8F\xBF\xBF", 4},
      {"F4AboveTheLastCodePoint", "\xF4\x90\x80\x80", 0},
      {"F5BeginsNothing", "\xF5\x80\x80\x80", 0},
      {"FourByteBadFourth", "\xF0\x9F\x98\x41", 0},
      {"FourByteCutOff", "\xF0\x9F\x98", 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(legalSequenceLength(bytesOf(row.bytes), bytesOf(row.bytes) + row.bytes.size()), row.length);
  }
}

TEST(ByteScan, WholeTextIsLegalOnlyWhenEverySequenceIs) {
  struct Case {
    const char* name;
    std::string_view insert;  // put into 19 ASCII bytes at every offset
    bool legal;
  };
  const Case cases[] = {
      {"NothingInserted", "", true},
      {"TwoByteCharacter", "\xC3\xA9", true},
      {"FourByteCharacter", "\xF0\x9F\x98\x80", true},
      {"ZeroByte", {"\0", 1}, true},
      {"LoneContinuation", "\x80", false},
      {"Surrogate", "\xED\xA0\x80", false},
      {"ByteFF", "\xFF", false},
  };
  const std::string ascii(19, 'a');
  for (const Case& row : cases) {
    // Every offset puts the sequence in a whole word, across two words, or in the tail.
    for (std::size_t offset = 0; offset <= ascii.size(); ++offset) {
      SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(offset));
      const std::string text = ascii.substr(0, offset) + std::string(row.insert) + ascii.substr(offset);
      const std::vector<std::uint8_t> bytes(text.begin(), text.end());
      EXPECT_EQ(isLegalUtf8(bytes.data(), bytes.data() + bytes.size()), row.legal);
    }
  }
  // A sequence cut off by the end of the text.
  const std::string cut = ascii + "\xE2\x82";
  EXPECT_FALSE(isLegalUtf8(bytesOf(cut), bytesOf(cut) + cut.size()));
  EXPECT_TRUE(isLegalUtf8(bytesOf(cut), bytesOf(cut) + ascii.size()));
}

// The rule applied one sequence at a time, with no scan of many bytes at once.
bool isLegalOneSequenceAtATime(const std::vector<std::uint8_t>& text) {
  const std::uint8_t* const end = text.data() + text.size();
  for (const std::uint8_t* at = text.data(); at < end;) {
    const std::uint32_t length = legalSequenceLength(at, end);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

TEST(ByteScan, WholeTextJudgedManyBytesAtOnceAsOneSequenceAtATime) {
  // Texts strung together from these pieces land every kind of byte at every
  // offset of a block and across block borders.
  const std::string_view legalPieces[] = {"a",
                                          "word ",
                                          "\n",
                                          "\xC3\xA9",
                                          "\xD0\xBF\xD1\x80",
                                          "\xDF\xBF",
                                          "\xE2\x82\xAC",
                                          "\xF0\x9F\x98\x80",
                                          std::string_view("\0", 1)};
  const std::string_view illegalPieces[] = {"\x80",         "\xBF", "\xC3", "\xC1\xBF", "\xE0\x80\x80",
                                            "\xED\xA0\x80", "\xF5", "\xFF", "\xC3\xC3"};
  std::uint32_t state = 12345;
  const auto next = [&state](std::uint32_t bound) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % bound;
  };
  int legal = 0;
  int illegal = 0;
  for (int round = 0; round < 4000; ++round) {
    std::vector<std::uint8_t> text;
    const std::uint32_t pieces = next(60);
    for (std::uint32_t i = 0; i < pieces; ++i) {
      // About one text in five holds an ill-formed piece.
      const std::string_view piece =
          next(150) == 0 ? illegalPieces[next(std::size(illegalPieces))] : legalPieces[next(std::size(legalPieces))];
      text.insert(text.end(), piece.begin(), piece.end());
    }
    const bool expected = isLegalOneSequenceAtATime(text);
    ASSERT_EQ(isLegalUtf8(text.data(), text.data() + text.size()), expected)
        << "round " << round << ": " << std::string(text.begin(), text.end());
    (expected ? legal : illegal) += 1;
  }
  // Both answers were given often enough to mean something.
  EXPECT_GT(legal, 1000);
  EXPECT_GT(illegal, 500);
}

}  // namespace
}  // namespace Kelvo::bytescan
