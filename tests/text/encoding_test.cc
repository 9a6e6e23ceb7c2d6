/*
 * Tests the encoding functions: signature detection, conversion to UTF-8 both as a returned string
 * and written into a String, and the raw toUtf16 and fromUtf16 buffers. Most tests run a table of
 * cases, each under SCOPED_TRACE so a failure names its row. The raw forms return heap arrays that
 * the tests take over with std::unique_ptr of arrays. A String passed for output keeps its old
 * text when conversion fails, so it is preset to "keep" to show that.
 */
#include "text/encoding.h"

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

// bytesOf views the characters as bytes without copying; sizeOf narrows the size to the 32-bit
// lengths that the functions take.
const std::uint8_t* bytesOf(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }
std::uint32_t sizeOf(std::string_view text) { return static_cast<std::uint32_t>(text.size()); }

TEST(Encoding, DetectsSignaturesInTheirFixedOrder) {
  struct Case {
    const char* name;
    std::string_view text;
    std::uint32_t length;     // the bytes detection may look at
    std::uint32_t signature;  // expected length, 0 for none
    const char* encoding;     // expected name; "keep" when none is assigned
  };
  // In the last row only the first three bytes, FF FE 00, may be read, so the four-byte UTF-32 LE
  // mark cannot match and the two-byte UTF-16 LE mark is found instead.
  const Case cases[] = {
      {"Utf32Be", {"\x00\x00\xFE\xFF\x00\x00\x00\x41", 8}, 8, 4, "UTF32-BE"},
      // Tested before UTF-16 LE, so a leading U+0000 makes it UTF-32.
      {"Utf32LeBeforeUtf16Le", {"\xFF\xFE\x00\x00\x41\x00", 6}, 6, 4, "UTF32-LE"},
      {"Utf16Be", {"\xFE\xFF\x00\x41", 4}, 4, 2, "UTF16-BE"},
      {"Utf16Le", {"\xFF\xFE\x41\x00", 4}, 4, 2, "UTF16-LE"},
      {"Utf8",
       "\xEF\xBB\xBF"
       "a",
       4, 3, "UTF8"},
      {"Utf7With38", "+/v8-", 5, 4, "UTF7"},
      {"Utf7With39", "+/v9", 4, 4, "UTF7"},
      {"Utf7WithPlus", "+/v+", 4, 4, "UTF7"},
      {"Utf7WithSlash", "+/v/", 4, 4, "UTF7"},
      {"Utf7OtherFourthByte", "+/vA", 4, 0, "keep"},
      {"Scsu", "\x0E\xFE\xFF", 3, 3, "SCSU"},
      {"Bocu1", "\xFB\xEE\x28", 3, 3, "BOCU-1"},
      {"Gb18030",
       "\x84\x31\x95\x33"
       "a",
       5, 4, "GB-18030"},
      {"SingleByte", "\xFF", 1, 0, "keep"},
      {"Plain", "abc", 3, 0, "keep"},
      {"Empty", "", 0, 0, "keep"},
      // Bytes past the given length never take part.
      {"Utf8CutByLength", "\xEF\xBB\xBF", 2, 0, "keep"},
      {"Utf32LeCutByLengthIsUtf16Le", {"\xFF\xFE\x00\x00", 4}, 3, 2, "UTF16-LE"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The name starts as "keep", so a row expecting "keep" checks that detection without a
    // signature leaves the name untouched.
    String<char> name = String<char>::fromView("keep");
    EXPECT_EQ(detectSignature(bytesOf(row.text), row.length, name), row.signature);
    EXPECT_EQ(name.toStdString(), row.encoding);
  }
}

TEST(Encoding, ConvertsRealCodePagesToUtf8) {
  struct Case {
    const char* name;
    const char* encoding;
    std::string_view text;
    std::string_view utf8;
  };
  // An unknown code page gives an empty string, which these rows use to mark a conversion that
  // fails.
  const Case cases[] = {
      {"Windows1251", "windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"Windows1252", "windows-1252", "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"Utf16Le", "UTF-16LE", {"A\x00\x3F\x04\x3D\xD8\x00\xDE", 8}, "A\xD0\xBF\xF0\x9F\x98\x80"},
      {"Utf16Be",
       "UTF-16BE",
       {"\x00"
        "A\x04\x3F",
        4},
       "A\xD0\xBF"},
      // Zero bytes are kept in the result.
      {"ZeroBytesKept",
       "windows-1252",
       {"a\x00"
        "b",
        3},
       {"a\x00"
        "b",
        3}},
      {"Utf8Unchanged", "UTF8", "h\xC3\xA9llo", "h\xC3\xA9llo"},
      // Illegal input gets the converter's substitution.
      {"IllegalUtf8Substituted", "UTF8",
       "a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"RefusedName", "no-such-code-page", "abc", ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(convertToUtf8(row.encoding, bytesOf(row.text), sizeOf(row.text)), row.utf8);
    // The form that writes a String gives the same bytes, or fails where the other is empty.
    String<unsigned char> converted = String<unsigned char>::fromView("keep");
    // The bool result is true exactly when the string form gives bytes, and on failure converted
    // still reads "keep".
    EXPECT_EQ(convertToUtf8(row.encoding, bytesOf(row.text), sizeOf(row.text), &converted), !row.utf8.empty());
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(converted.chars), converted.length),
              row.utf8.empty() ? "keep" : row.utf8);
  }
  // A null name, a null text and a zero length each give an empty string.
  EXPECT_EQ(convertToUtf8(nullptr, bytesOf("abc"), 3), "");
  EXPECT_EQ(convertToUtf8("UTF8", nullptr, 3), "");
  EXPECT_EQ(convertToUtf8("UTF8", bytesOf("abc"), 0), "");
  String<unsigned char> kept = String<unsigned char>::fromView("keep");
  // The String form fails on the same inputs and leaves the String as it was.
  EXPECT_FALSE(convertToUtf8(nullptr, bytesOf("abc"), 3, &kept));
  EXPECT_FALSE(convertToUtf8("UTF8", nullptr, 3, &kept));
  EXPECT_FALSE(convertToUtf8("UTF8", bytesOf("abc"), 0, &kept));
  EXPECT_EQ(kept.toStdString(), "keep");
  // A null String pointer fails too.
  EXPECT_FALSE(convertToUtf8("UTF8", bytesOf("abc"), 3, nullptr));
}

// Records the size of every block it hands out.
class RecordingAllocator final : public StandardAllocator<unsigned char> {
 public:
  // Records the requested count, then takes the memory from the standard allocator, so blocks are
  // allocated as usual.
  unsigned char* allocate(std::uint32_t count) override {
    sizes.push_back(count);
    return StandardAllocator<unsigned char>::allocate(count);
  }
  std::vector<std::uint32_t> sizes;
};

TEST(Encoding, ConversionIntoAStringWritesOneBlockOfExactlyTheResultOnItsAllocator) {
  RecordingAllocator allocator;
  // Building the String from "old" takes its first block: three bytes and the zero, which gives 4.
  String<unsigned char> converted(reinterpret_cast<const unsigned char*>("old"), &allocator);
  // In windows-1251, CF and F0 become two-byte UTF-8 letters and 'a' stays one byte: 2 + 2 + 1 = 5
  // bytes.
  ASSERT_TRUE(convertToUtf8("windows-1251",
                            bytesOf("\xCF\xF0"
                                    "a"),
                            3, &converted));
  // Reading length + 1 bytes also checks the terminating zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(converted.chars), converted.length + 1),
            std::string("\xD0\x9F\xD1\x80"
                        "a",
                        6));
  EXPECT_EQ(allocator.sizes, (std::vector<std::uint32_t>{4, 6}));  // "old", then the result and its zero
  // The result stays on the String's own allocator rather than moving to another.
  EXPECT_EQ(converted.allocator, &allocator);
}

TEST(Encoding, ToUtf16GivesTerminatedUnitsAndTheirCount) {
  char16_t* units = nullptr;
  std::uint32_t count = 0;
  // CF becomes U+041F and 'a' stays one unit, so the count is 2.
  ASSERT_TRUE(toUtf16("windows-1251",
                      bytesOf("\xCF"
                              "a"),
                      2, &units, &count));
  const std::unique_ptr<char16_t[]> owned(units);
  EXPECT_EQ(count, 2u);
  // Three units are read so that the terminator after the counted two is checked.
  EXPECT_EQ(std::u16string(units, 3), std::u16string(u"\u041Fa", 3));
}

TEST(Encoding, FromUtf16GivesTerminatedBytesAndTheirCount) {
  std::uint8_t* bytes = nullptr;
  std::uint32_t count = 0;
  // The three units are U+041F and the surrogate pair of U+1F600, which give 2 + 4 = 6 UTF-8
  // bytes.
  ASSERT_TRUE(fromUtf16("utf8", u"\u041F\U0001F600", 3, &bytes, &count));
  const std::unique_ptr<std::uint8_t[]> owned(bytes);
  EXPECT_EQ(count, 6u);
  // Seven bytes are read to include the terminating zero.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 7), std::string("\xD0\x9F\xF0\x9F\x98\x80", 7));
}

TEST(Encoding, FailedConversionsClearTheOutputs) {
  struct Case {
    const char* name;
    const char* encoding;
    bool text;  // a text is given
    std::uint32_t length;
    bool outputs;  // both outputs are given
  };
  const Case cases[] = {
      {"NullName", nullptr, true, 3, true},
      {"NullText", "utf8", false, 3, true},
      {"ZeroLength", "utf8", true, 0, true},
      {"NullOutputs", "utf8", true, 3, false},
      {"RefusedName", "no-such-code-page", true, 3, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Both pointers start aimed at a local int and both counts at 7, so a function that failed
    // without clearing its outputs would not pass the checks below.
    int sentinel = 0;
    auto* units = reinterpret_cast<char16_t*>(&sentinel);
    std::uint32_t count = 7;
    // Each row drives both directions with the same name, text, length and outputs.
    EXPECT_FALSE(toUtf16(row.encoding, row.text ? bytesOf("abc") : nullptr, row.length, row.outputs ? &units : nullptr,
                         row.outputs ? &count : nullptr));
    auto* bytes = reinterpret_cast<std::uint8_t*>(&sentinel);
    std::uint32_t byteCount = 7;
    EXPECT_FALSE(fromUtf16(row.encoding, row.text ? u"abc" : nullptr, row.length, row.outputs ? &bytes : nullptr,
                           row.outputs ? &byteCount : nullptr));
    // Clearing can only be checked when the output pointers were given.
    if (row.outputs) {
      EXPECT_EQ(units, nullptr);
      EXPECT_EQ(count, 0u);
      EXPECT_EQ(bytes, nullptr);
      EXPECT_EQ(byteCount, 0u);
    }
  }
}

}  // namespace
}  // namespace Kelvo
