/*
 * Checks wrapForTerminal against a table of cases, each naming one rule for breaking text into
 * rows of a given width: at spaces, inside over-long words, or at the text's own breaks. Escape
 * sequences, wide characters, combining marks and bytes that are not UTF-8 are each counted at
 * their own width.
 */
#include "play_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace Kelvo::subhost {
namespace {

TEST(PlayScreen, LinesAreBrokenToTheTerminalsWidth) {
  struct Case {
    const char* name;
    std::string text;
    int columns;
    std::string wrapped;
  };
  // In the truncated case, a, b and the lone 0xE6 fill the three columns, so 0x97 starts the
  // second row.
  const Case cases[] = {
      {"a line that fits stays", "ab cd", 5, "ab cd"},
      {"at the last space that fits", "ab cd ef", 5, "ab cd\nef"},
      {"a space that does not fit ends the row", "abcde fg", 5, "abcde\nfg"},
      {"a word longer than a row is cut", "abcdefgh ij", 3, "abc\ndef\ngh\nij"},
      {"the text's own line breaks start a row", "ab\ncd ef", 4, "ab\ncd\nef"},
      {"control sequences take no room", "\x1b[1mab\x1b[22m cd", 5, "\x1b[1mab\x1b[22m cd"},
      {"a wide character takes two columns", "日本語", 4, "日本\n語"},
      {"a combining mark takes none",
       "e\xCC\x81"
       "e\xCC\x81"
       "e",
       3,
       "e\xCC\x81"
       "e\xCC\x81"
       "e"},
      {"a byte that is not UTF-8 takes one", "\xFF\xFF\xFF", 2, "\xFF\xFF\n\xFF"},
      {"a truncated sequence at the end takes one", "ab\xE6\x97", 3, "ab\xE6\n\x97"},
  };
  for (const Case& c : cases) {
    // Names the case in any failure message, since every case shares one EXPECT_EQ.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wrapForTerminal(c.text, c.columns), c.wrapped);
  }
}

}  // namespace
}  // namespace Kelvo::subhost
