#include "text_start.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Kelvo::subhost {
namespace {

// How a text begins as the host reads it, with the plug-in honouring
// signatures and given no code page unless a row says otherwise.
TEST(TextStart, ReadsTheStartAsTheParserDoes) {
  struct Case {
    const char* name;
    std::string bytes;
    bool codepageGiven;
    bool onlySignature;
    bool zeroFirst;
    bool readable;
    bool afterHeader;
    std::optional<std::string> firstLine;  // nullopt: none, or none to show
  };
  const std::string sixty(60, 'a');
  const Case cases[] = {
      {"a time line first", "00:00:01.00,00:00:02.00\nx\n", false, false, false, true, false,
       "00:00:01.00,00:00:02.00"},
      {"prose first", "Hello there\n[INFORMATION]\n", false, false, false, true, false, "Hello there"},
      // Blank lines and lines of any ending between header lines are passed.
      {"prose after the header", "\r\n[A]\r[B]\n\n\r\nprose\r\n", false, false, false, true, true, "prose"},
      {"only header lines", "[A]\n[B]\n", false, false, false, true, true, std::nullopt},
      {"a line of spaces is a line", "[A]\n   \n", false, false, false, true, true, "   "},
      {"a UTF-8 signature", "\xEF\xBB\xBF[A]\nprose\n", false, false, false, true, true, "prose"},
      {"a UTF-8 signature with a code page", "\xEF\xBB\xBFprose\n", true, false, false, true, false, "prose"},
      {"a signature of another encoding", std::string("\xFF\xFEp\0", 4), false, false, false, false, false,
       std::nullopt},
      {"a code page given", "prose\n", true, false, false, false, false, std::nullopt},
      {"nothing after a signature", "\xFB\xEE\x28", false, true, false, false, false, std::nullopt},
      {"only a UTF-8 signature", "\xEF\xBB\xBF", false, true, false, true, false, std::nullopt},
      {"a zero byte first", std::string("\0\0\x01\xBA", 4), false, false, true, true, false, std::nullopt},
      // The text ends at its first zero byte.
      {"a zero byte ends the text", std::string("[A]\n\0prose\n", 11), false, false, false, true, true, std::nullopt},
      {"exactly 60 characters", sixty + "\n", false, false, false, true, false, sixty},
      {"61 characters are cut", sixty + "\xC3\xA9\n", false, false, false, true, false, sixty + "..."},
      {"cut after a character of two bytes", std::string(59, 'a') + "\xC3\xA9z", false, false, false, true, false,
       std::string(59, 'a') + "\xC3\xA9..."},
      // Bytes of another code page the host cannot show.
      {"a line that is not UTF-8", "caf\xE9\n", false, false, false, true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextStart start = examineTextStart(c.bytes, true, c.codepageGiven);
    EXPECT_EQ(start.onlySignature, c.onlySignature);
    EXPECT_EQ(start.zeroFirst, c.zeroFirst);
    EXPECT_EQ(start.readable, c.readable);
    EXPECT_EQ(start.afterHeader, c.afterHeader);
    EXPECT_EQ(start.firstLine, c.firstLine);
  }
  // Not looked for, a signature is text.
  EXPECT_EQ(examineTextStart("+/v8-prose", false, false).firstLine, "+/v8-prose");
}

}  // namespace
}  // namespace Kelvo::subhost
