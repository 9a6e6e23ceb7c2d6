/*
 * Checks TextTokenizer, which splits a writable NUL-terminated buffer in place. Each call skips
 * leading delimiters and ends the token by writing a NUL over the next delimiter only. It records
 * that delimiter's index in position.
 */
#include "sub/text_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace Kelvo {
namespace {

TEST(TextTokenizer, RunsOfDelimitersAreOneSeparator) {
  const std::string original = "\r\na\r\n\r\nb\rc";
  std::string text = original;
  TextTokenizer lines(text.data());

  // position names the delimiter the token's NUL replaced.
  EXPECT_STREQ(lines.nextToken("\r\n"), "a");
  EXPECT_EQ(lines.position, 3);
  EXPECT_EQ(original[lines.position], '\r');
  EXPECT_STREQ(lines.nextToken("\r\n"), "b");
  EXPECT_EQ(lines.position, 8);
  EXPECT_EQ(original[lines.position], '\r');
  EXPECT_STREQ(lines.nextToken("\r\n"), "c");
  EXPECT_EQ(lines.position, 9);  // its last character: it ran to the end
  EXPECT_EQ(original[lines.position + 1], '\0');
  // Past the end, every call returns nullptr and position stays at the last character.
  EXPECT_EQ(lines.nextToken("\r\n"), nullptr);
  EXPECT_EQ(lines.nextToken("\r\n"), nullptr);
  EXPECT_EQ(lines.position, 9);
  // Only the first delimiter after each token became a NUL.
  EXPECT_EQ(text, std::string_view("\r\na\0\n\r\nb\0c", 10));
}

TEST(TextTokenizer, NothingButDelimitersHasNoToken) {
  // A buffer that is empty or holds only delimiters yields no token and stays unchanged, since no
  // NUL is written.
  for (std::string text : {"", "\n", ",\r,\n,"}) {
    SCOPED_TRACE(text);
    const std::string before = text;
    TextTokenizer tokens(text.data());
    EXPECT_EQ(tokens.nextToken(",\r\n"), nullptr);
    EXPECT_EQ(tokens.nextToken(",\r\n"), nullptr);
    EXPECT_EQ(text, before);
  }
}

TEST(TextTokenizer, SplitsFieldsOfALine) {
  std::string line = "[COLF]&HFFFFFF,,[STYLE]bd, [SIZE]18,";
  TextTokenizer fields(line.data());
  EXPECT_STREQ(fields.nextToken(",\r\n"), "[COLF]&HFFFFFF");
  EXPECT_STREQ(fields.nextToken(",\r\n"), "[STYLE]bd");
  // Empty fields between commas are skipped, and a leading space belongs to the token.
  EXPECT_STREQ(fields.nextToken(",\r\n"), " [SIZE]18");
  EXPECT_EQ(fields.nextToken(",\r\n"), nullptr);
}

}  // namespace
}  // namespace Kelvo
