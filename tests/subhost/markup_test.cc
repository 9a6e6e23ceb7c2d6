/*
 * Checks the four renderings of subtitle markup: markupToTerminal with and without colours,
 * markupToPlainText, markupToSubRip, and the WebVttStyles pair, which first collects classes with
 * addStylesOf and then writes styleBlock and cueText. Each test is a table of named cases run in a
 * loop, with SCOPED_TRACE naming the case that fails. The cue-text test calls addStylesOf once
 * before any cueText, because a font only becomes a class span if its style was collected
 * beforehand.
 */
#include "markup.h"

#include <gtest/gtest.h>

#include <string>

namespace Kelvo::subhost {
namespace {

// One table row: name labels the case in the failure trace, text is the markup given, and expected
// is the exact output compared byte for byte.
struct MarkupCase {
  const char* name;
  std::string text;
  std::string expected;
};

// ANSI SGR escapes the expected strings are built from: bold on, normal intensity (bold off),
// default foreground colour, and full reset.
constexpr const char* kBold = "\x1b[1m";
constexpr const char* kNotBold = "\x1b[22m";
constexpr const char* kDefaultColour = "\x1b[39m";
constexpr const char* kReset = "\x1b[0m";

TEST(Markup, TerminalShowsBoldItalicUnderlineAndColour) {
  // 24-bit foreground escapes of the form ESC[38;2;R;G;Bm, so #FF0000 becomes 255;0;0 and #00FF00
  // becomes 0;255;0.
  const std::string red = "\x1b[38;2;255;0;0m";
  const std::string green = "\x1b[38;2;0;255;0m";
  // Taken together the cases show that a reset is appended only once some escape was written, that
  // #FFFFFF in either letter case maps to the default colour while #FFFFFE keeps its own, and that
  // closing an inner font restores the enclosing colour.
  const MarkupCase cases[] = {
      {"plain text stays as it is, without a reset", "Hello\nworld", "Hello\nworld"},
      {"the plug-in's font and bold markup",
       "<font face=\"Arial\" size=\"-1\" color=\"#FFFFFF\"><b>Hi\nthere</b></font>",
       std::string(kDefaultColour) + kBold + "Hi\nthere" + kNotBold + kDefaultColour + kReset},
      {"white is the terminal's own colour, also inside another",
       "<font color=\"#FF0000\">a<font color=\"#ffffff\">b</font>c</font>",
       red + "a" + kDefaultColour + "b" + red + "c" + kDefaultColour + kReset},
      {"a colour near white stays itself", "<font color=\"#FFFFFE\">x</font>",
       "\x1b[38;2;255;255;254mx" + std::string(kDefaultColour) + kReset},
      {"an inner font colour gives way to the outer one",
       "<font color=\"#FF0000\">a<font color=\"#00ff00\">b</font>c</font>",
       red + "a" + green + "b" + red + "c" + kDefaultColour + kReset},
      {"a font without a colour changes nothing", "<font face=\"Arial\" size=\"+2\">x</font>", "x"},
      {"italic, underline and struck-out text", "<i>a</i><u>b</u><s>c</s>",
       "\x1b[3ma\x1b[23m\x1b[4mb\x1b[24m\x1b[9mc\x1b[29m" + std::string(kReset)},
      {"nested bold ends with the outer tag", "<b><b>a</b>b</b>c", kBold + std::string("ab") + kNotBold + "c" + kReset},
      {"tag names in any case", "<B>x</B>", kBold + std::string("x") + kNotBold + kReset},
      {"an unclosed tag is reset at the end", "<b>x", kBold + std::string("x") + kReset},
      {"a stray closing tag changes nothing", "</b>x</font>", "x"},
      {"a colour that is not #RRGGBB is no colour", "<font color=\"#GG0000\">x</font>", "x"},
      {"a quote written as &quot; inside a face", "<font face=\"A &quot;B&quot;\" color=\"#010203\">x</font>",
       "\x1b[38;2;1;2;3mx" + std::string(kDefaultColour) + kReset},
      {"other angle brackets are text", "a < b, <c> and <font", "a < b, <c> and <font"},
      {"an unquoted attribute makes no font tag", "<font color=#FF0000>x", "<font color=#FF0000>x"},
  };
  // SCOPED_TRACE adds the case name to any failure in this iteration, since the loop body is
  // otherwise identical for every row.
  for (const MarkupCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(markupToTerminal(c.text, true), c.expected);
  }
}

// Without colours (NO_COLOR, --color never) the attributes stay.
TEST(Markup, TerminalWithoutColoursKeepsBoldItalicAndUnderline) {
  // With colours off, font colours emit nothing, so a text whose only markup is coloured fonts
  // comes out with no escape and no reset at all.
  const MarkupCase cases[] = {
      {"the plug-in's font and bold markup", "<font face=\"Arial\" color=\"#FF0000\"><b>Hi</b></font>",
       kBold + std::string("Hi") + kNotBold + kReset},
      {"a coloured font alone sets nothing", "<font color=\"#FF0000\">a<font color=\"#00ff00\">b</font></font>", "ab"},
      {"italic and underline inside a colour", "<font color=\"#FF0000\"><i>a</i><u>b</u></font>",
       "\x1b[3ma\x1b[23m\x1b[4mb\x1b[24m" + std::string(kReset)},
  };
  for (const MarkupCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(markupToTerminal(c.text, false), c.expected);
  }
}

// Plain text removes only the recognised tags; an unknown bracket such as "<b & c>" and entities
// such as &quot; pass through untouched.
TEST(Markup, PlainTextDropsTheTagsOnly) {
  const MarkupCase cases[] = {
      {"every known tag", "<font face=\"Arial\" color=\"#FFFFFF\"><b>Hi</b></font> <i>there</i><u>!</u><s>?</s>",
       "Hi there!?"},
      {"other brackets and entities stay", "a<b & c>d &quot;", "a<b & c>d &quot;"},
  };
  for (const MarkupCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(markupToPlainText(c.text), c.expected);
  }
}

// The UTF-8 no-break space and word joiner that the SubRip output inserts into lines and after
// brackets.
constexpr const char* kNoBreakSpace = "\xC2\xA0";
constexpr const char* kWordJoiner = "\xE2\x81\xA0";

TEST(Markup, SubRipKeepsFaceColourAndStyleTagsAndEveryLineAndBracket) {
  const std::string nbsp = kNoBreakSpace;
  const std::string wj = kWordJoiner;
  // SubRip keeps face and colour but drops size (and the whole font tag with its end when nothing
  // else is left), lowercases style tag names, and puts a no-break space on every line that is
  // empty, blank, or holds only tags, and in an empty text.
  const MarkupCase cases[] = {
      {"the plug-in's markup without its relative size",
       "<font face=\"Arial\" size=\"-1\" color=\"#FFFFFF\"><b>Hi</b></font>",
       "<font face=\"Arial\" color=\"#FFFFFF\"><b>Hi</b></font>"},
      {"a font tag with a size alone is dropped with its end", "<font size=\"+2\">a<b>b</b></font>c", "a<b>b</b>c"},
      {"a face alone, a colour alone", "<font face=\"Sans\">a</font><font color=\"#00ffff\">b</font>",
       "<font face=\"Sans\">a</font><font color=\"#00ffff\">b</font>"},
      {"a face with a quote as the plug-in writes it", "<font face=\"A &quot;B&quot;\">x</font>",
       "<font face=\"A &quot;B&quot;\">x</font>"},
      {"tag names in lower case, struck-out text kept", "<B><I><U><S>x</S></U></I></B>",
       "<b><i><u><s>x</s></u></i></b>"},
      {"a stray closing font tag is dropped", "x</font>", "x"},
      {"an empty line inside", "one\n\nthree", "one\n" + nbsp + "\nthree"},
      {"a line of white space", "one\n \t \nthree", "one\n \t " + nbsp + "\nthree"},
      {"a line holding tags alone, as after a leading [br]", "<font face=\"Sans\"><b>\nHi</b></font>",
       "<font face=\"Sans\"><b>" + nbsp + "\nHi</b></font>"},
      {"an empty last line", "one\n", "one\n" + nbsp},
      {"an empty text", "", nbsp},
      {"text that looks like a tag", "Flour <and> salt, a < b, <blank line>",
       "Flour <" + wj + "and> salt, a <" + wj + " b, <" + wj + "blank line>"},
      {"a font tag that is not one is text", "<font color=#FF0000>x", "<" + wj + "font color=#FF0000>x"},
      {"text that looks like an override block", "{\\b1}x{y}", "{" + wj + "\\b1}x{" + wj + "y}"},
  };
  // Each case runs markupToSubRip on its own, so no state carries from one row to the next.
  for (const MarkupCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(markupToSubRip(c.text), c.expected);
  }
}

TEST(Markup, WebVttStyleBlockHasAClassPerDistinctFaceAndColour) {
  // Classes are numbered font1, font2 in order of first appearance; a face and colour pair already
  // seen reuses its class (colours compared ignoring case and written upper-case), and a size
  // alone makes no class.
  const MarkupCase cases[] = {
      {"the plug-in's markup", "<font face=\"DejaVu Sans\" size=\"+2\" color=\"#00ffff\"><b>x</b></font>",
       "STYLE\n::cue(.font1) { color: #00FFFF; font-family: \"DejaVu Sans\"; }\n\n"},
      {"a colour alone, a face alone, the first again",
       "<font color=\"#FFFFFF\">a</font><font face=\"Sans\">b</font><font color=\"#ffffff\">c</font>",
       "STYLE\n::cue(.font1) { color: #FFFFFF; }\n::cue(.font2) { font-family: \"Sans\"; }\n\n"},
      {"a face's quote, backslash and brackets escaped", "<font face=\"A &quot;B&quot; \\ --> <C>\">x</font>",
       "STYLE\n::cue(.font1) { font-family: \"A \\22 B\\22  \\5C  --\\3E  \\3C C\\3E \"; }\n\n"},
      {"a colour that is not #RRGGBB is none", "<font color=\"#blue\" face=\"Sans\">x</font>",
       "STYLE\n::cue(.font1) { font-family: \"Sans\"; }\n\n"},
      {"no class without a face or a colour", "<font size=\"-1\">x</font><b>y</b>", ""},
      {"no class without a font tag", "plain", ""},
  };
  for (const MarkupCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh WebVttStyles for each case, so class numbering starts again at font1 and an empty
    // collection yields an empty string.
    WebVttStyles styles;
    styles.addStylesOf(c.text);
    EXPECT_EQ(styles.styleBlock(), c.expected);
  }
}

TEST(Markup, WebVttCueTextSpansStyledTextKeepsStyleTagsAndEscapesText) {
  WebVttStyles styles;
  // The only style collected is face Arial with colour #FFFFFF, so font1 is that pair and any
  // other font, such as colour #FF0000 alone, has no class.
  styles.addStylesOf("<font face=\"Arial\" size=\"-1\" color=\"#FFFFFF\">a</font>");
  // cueText turns a classed font into a <c.font1> span whatever its size or colour case, drops
  // unclassed fonts and <s> tags but keeps their text, lowercases b, and escapes the text's &, <
  // and >.
  const MarkupCase cases[] = {
      {"a font tag with a class is a span, bold kept in lower case",
       "<font face=\"Arial\" size=\"-1\" color=\"#FFFFFF\"><B>Fish</B></font>", "<c.font1><b>Fish</b></c>"},
      {"the same style without the size", "<font face=\"Arial\" color=\"#ffffff\">x</font>", "<c.font1>x</c>"},
      {"a font tag without a class is dropped, its text kept",
       "<font color=\"#FF0000\">red <font face=\"Arial\" color=\"#FFFFFF\">white</font></font>",
       "red <c.font1>white</c>"},
      {"italic and underline kept", "<i>a</i> <u>b</u>", "<i>a</i> <u>b</u>"},
      {"struck-out text kept without its tags", "<s>gone</s> <S>too</S>", "gone too"},
      {"a stray closing font tag is dropped", "x</font>", "x"},
      {"ampersand and brackets of the text escaped", "Flour & water <and> salt, a --> b",
       "Flour &amp; water &lt;and&gt; salt, a --&gt; b"},
  };
  for (const MarkupCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The same styles object serves every row, so cueText must not add classes of its own.
    EXPECT_EQ(styles.cueText(c.text), c.expected);
  }
}

}  // namespace
}  // namespace Kelvo::subhost
