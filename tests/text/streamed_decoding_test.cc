#include "text/streamed_decoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "reference_conversions.h"
#include "text/text_decoder.h"

namespace Kelvo {
namespace {

// Bytes in memory, read as a file is read. `later` takes their place from
// the second rewind on: the file changed between two readings.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string text) : bytes(std::move(text)) {}

  bool read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) override {
    const std::string& now = rewinds > 1 && later ? *later : bytes;
    const std::size_t available = at < now.size() ? now.size() - at : 0;
    *got = static_cast<std::uint32_t>(std::min<std::size_t>(count, available));
    std::memcpy(buffer, now.data() + at, *got);
    at += *got;
    return true;
  }
  bool rewind() override {
    ++rewinds;
    at = 0;
    return rewinds <= rewindsAllowed;
  }

  std::string bytes;
  std::optional<std::string> later;
  int rewindsAllowed = 2;
  int rewinds = 0;

 private:
  std::size_t at = 0;
};

// Grants blocks of at most `largest` bytes and refuses larger ones.
class LimitedAllocator final : public StandardAllocator<unsigned char> {
 public:
  explicit LimitedAllocator(std::uint32_t most) : largest(most) {}
  unsigned char* allocate(std::uint32_t count) override {
    if (count > largest) throw std::bad_alloc();
    sizes.push_back(count);
    return StandardAllocator<unsigned char>::allocate(count);
  }
  std::uint32_t largest;
  std::vector<std::uint32_t> sizes;
};

struct Read {
  StreamedText result;
  std::string text;  // "unchanged" when the text was left alone
};

Read readWith(MemorySource& source, std::uint32_t count, std::uint32_t skip, const char* codePage,
              StandardAllocator<unsigned char>* allocator, std::size_t pieceBytes) {
  String<unsigned char> text(reinterpret_cast<const unsigned char*>("unchanged"), allocator);
  const std::optional<TextDecoder> decoder = TextDecoder::named(codePage);
  EXPECT_TRUE(decoder.has_value()) << codePage;
  Read read;
  read.result = readDecoded(source, count, skip, *decoder, &text, pieceBytes);
  read.text.assign(reinterpret_cast<const char*>(text.chars), text.length);
  return read;
}

// The whole text decoded in memory.
std::string wholeDecoded(const char* codePage, const std::string& bytes) {
  return convertToUtf8(codePage, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                       static_cast<std::uint32_t>(bytes.size()));
}

TEST(StreamedDecoding, PiecesOfAnySizeDecodeAsTheWholeText) {
  const struct {
    const char* codePage;
    std::string bytes;
  } rows[] = {
      // Characters of every length, a pair, a zero, and each kind of damage.
      {"UTF-16LE", std::string("A\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE\0\0\x00\xD8"
                               "B\0\x00\xDC\x41",
                               19)},
      {"UTF-16BE", std::string("\0A\x20\xAC\xD8\x3D\xDE\x00\xDC\x00\0B\xD8", 13)},
      {"UTF-32LE", std::string("A\0\0\0\x00\xF6\x01\0\0\0\x11\0B\0\0\0\xFF", 17)},
      {"UTF-8", std::string("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xE1\x80z\xC0\xAF\0\xF0\x9F\x98", 20)},
      {"windows-1251", std::string("\xCF\xF0\xE8\x88\xE2\xE5\xF2, \x98\0 \x80!", 15)},
  };
  for (const auto& row : rows) {
    const std::string expected = wholeDecoded(row.codePage, row.bytes);
    for (const bool oneReading : {true, false}) {
      for (const std::size_t piece : {1, 2, 3, 4, 5, 7, 64}) {
        SCOPED_TRACE(std::string(row.codePage) + (oneReading ? ", one reading" : ", two readings") + ", pieces of " +
                     std::to_string(piece));
        // Only the exact block fits, so the text is measured first.
        LimitedAllocator allocator(oneReading ? 1000 : static_cast<std::uint32_t>(expected.size()) + 1);
        MemorySource source(row.bytes);
        const Read read =
            readWith(source, static_cast<std::uint32_t>(row.bytes.size()), 0, row.codePage, &allocator, piece);
        EXPECT_EQ(read.result.outcome, StreamedText::Outcome::kDecoded);
        EXPECT_EQ(read.text, expected);
        // Where the text's first zero is, in whichever piece it was written.
        EXPECT_EQ(read.result.beforeZero, std::min(expected.find('\0'), expected.size()));
        EXPECT_EQ(source.rewinds, oneReading ? 1 : 2);
      }
    }
  }
}

TEST(StreamedDecoding, ASignatureIsLeftOutWhateverThePieces) {
  for (const std::size_t piece : {1, 3, 64}) {
    SCOPED_TRACE(piece);
    LimitedAllocator allocator(1000);
    MemorySource source(std::string("\xFF\xFE\0\0A\0\0\0", 8));
    const Read read = readWith(source, 8, 4, "UTF-32LE", &allocator, piece);
    EXPECT_EQ(read.result.outcome, StreamedText::Outcome::kDecoded);
    EXPECT_EQ(read.text, "A");
  }
}

TEST(StreamedDecoding, OneReadingTakesABlockForTheMostAndUsesOnlyTheText) {
  LimitedAllocator allocator(1000);
  MemorySource source(std::string("A\0B\0", 4));
  const Read read = readWith(source, 4, 0, "UTF-16LE", &allocator, 64);
  EXPECT_EQ(read.text, "AB");
  // "unchanged" first; then two units, at most three bytes each, and the terminator.
  EXPECT_EQ(allocator.sizes, (std::vector<std::uint32_t>{10, 7}));
}

TEST(StreamedDecoding, FailuresLeaveTheTextAlone) {
  using Outcome = StreamedText::Outcome;
  const std::string text = "\xCF\xF0\xE8\xE2\xE5\xF2";  // six letters, twelve bytes in UTF-8
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> later;  // what the second reading finds
    std::uint32_t count;
    std::uint32_t skip;
    std::uint32_t largestBlock;
    int rewindsAllowed;
    Outcome outcome;
    std::uint32_t read;        // kShortRead
    std::uint64_t blockBytes;  // kNoMemory
  };
  const Case cases[] = {
      {"FileShorterThanAsked", text, std::nullopt, 10, 0, 1000, 2, Outcome::kShortRead, 6, 0},
      {"CannotGoToTheStart", text, std::nullopt, 6, 0, 1000, 0, Outcome::kShortRead, 0, 0},
      {"NothingAfterTheSignature", "\xEF\xBB\xBF", std::nullopt, 3, 3, 1000, 2, Outcome::kNothing, 0, 0},
      {"EmptyFile", "", std::nullopt, 0, 0, 1000, 2, Outcome::kNothing, 0, 0},
      // Only the exact block of 12 bytes and its terminator would do: refused.
      {"NoBlock", text, std::nullopt, 6, 0, 12, 2, Outcome::kNoMemory, 0, 13},
      // Measured, then read again: the file changed meanwhile.
      {"CannotGoToTheStartAgain", text, std::nullopt, 6, 0, 13, 1, Outcome::kShortRead, 0, 0},
      {"ShorterTheSecondTime", text, "\xCF\xF0", 6, 0, 13, 2, Outcome::kShortRead, 2, 0},
      {"MoreTheSecondTime", text, "\xCF\xF0\xE8\xE2\xE5\x88", 6, 0, 13, 2, Outcome::kChanged, 0, 0},
      {"LessTheSecondTime", text,
       "\xCF\xF0\xE8\xE2\xE5"
       "a",
       6, 0, 13, 2, Outcome::kChanged, 0, 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    LimitedAllocator allocator(row.largestBlock);
    MemorySource source(row.bytes);
    source.later = row.later;
    source.rewindsAllowed = row.rewindsAllowed;
    const Read read = readWith(source, row.count, row.skip, "windows-1251", &allocator, 4);
    EXPECT_EQ(read.result.outcome, row.outcome);
    EXPECT_EQ(read.text, "unchanged");
    EXPECT_EQ(read.result.read, row.read);
    EXPECT_EQ(read.result.blockBytes, row.blockBytes);
  }
}

}  // namespace
}  // namespace Kelvo
