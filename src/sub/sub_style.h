// The style of a SUB file's header (face, size, colour, bold) and the
// HTML-like markup built from it around every entry's text. One SubStyle
// lives for one open call: header fields go in first, then buildFontTags(),
// then opening() and closing() go around each entry's text. One thread at a
// time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Kelvo {

// The header's style values; a later field of a kind replaces the earlier.
struct SubHeader {
  std::string colour;     // "#" and the "[COLF]" value after its first character
  std::string style;      // the "[STYLE]" word
  std::int32_t size = 0;  // the "[SIZE]" number
  std::string face;       // the "[FONT]" name
  std::string sizeText;   // the relative font size, such as "-1"; empty without "[SIZE]"
};

class SubStyle {
 public:
  // Takes one NUL-terminated field of a header style line (a piece between
  // commas) from its first character: "[COLF]&", "[STYLE]", "[SIZE]" or
  // "[FONT]" and its value. Any other field changes nothing.
  void applyStyleField(const char* field);

  // Builds fontOpen and fontClose from the header; call once, after the last
  // header field.
  void buildFontTags();

  // The markup before every entry's text, fontOpen + boldOpen, and after it,
  // boldClose + fontClose. Throws std::bad_alloc.
  std::string opening() const { return fontOpen + boldOpen; }
  std::string closing() const { return boldClose + fontClose; }

  SubHeader header;
  std::string fontOpen;
  std::string boldOpen;
  std::string boldClose;
  std::string fontClose;
};

}  // namespace Kelvo
