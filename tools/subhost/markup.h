// The HTML-like markup of chunk texts ("<font face=.. size=.. color=..>" and
// "<b>" from the plug-in, "<i>", "<u>" and "<s>" that files write into their
// text) turned into what other outputs understand. Any other "<" is text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvo::subhost {

// Terminal text: bold, italic, underline and struck-out text as their SGR
// attributes and, when `colours`, a font colour "#RRGGBB" as a 24-bit
// foreground colour (white, "#FFFFFF", as the terminal's default colour); a
// text that set any attribute or colour ends with a reset.
std::string markupToTerminal(std::string_view text, bool colours);

// The text without its tags.
std::string markupToPlainText(std::string_view text);

// SubRip cue text that readers take whole: the tags in lower case, a font tag
// with its face and colour only (readers take a size as absolute, and the
// plug-in's is relative to the reader's own), and one without either dropped.
// A "<" or "{" of the text is followed by U+2060 WORD JOINER, which readers
// do not show, so that they cannot read a tag there; a line that shows
// nothing but white space ends with U+00A0 NO-BREAK SPACE, since readers end
// a cue at a blank line.
std::string markupToSubRip(std::string_view text);

// The font tags' styles as WebVTT classes, for the STYLE block that must come
// before a file's first cue: each distinct face and colour ("#RRGGBB") is a
// class, named font1, font2, ... in the order they were added.
class WebVttStyles {
 public:
  // Gives each style of `text`'s font tags that has no class yet the next.
  void addStylesOf(std::string_view text);
  // "STYLE", a `::cue(.fontN) { color: ...; font-family: ...; }` rule per
  // class, and an empty line; empty when there is no class.
  std::string styleBlock() const;
  // WebVTT cue text: "<b>", "<i>", "<u>" and their closing tags in lower
  // case, a font tag whose style has a class as a "<c.fontN>" span, other
  // font tags and "<s>" dropped with their text kept, and "&", "<", ">" of
  // the text escaped.
  std::string cueText(std::string_view text) const;

 private:
  std::optional<std::size_t> classOf(const std::string& declarations) const;
  static std::string className(std::size_t index);

  std::vector<std::string> declarations_;  // per class, its CSS declarations
};

}  // namespace Kelvo::subhost
