#include "markup.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Kelvo::subhost {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";    // U+00A0
constexpr std::string_view kWordJoiner = "\xE2\x81\xA0";  // U+2060, invisible

enum class TagKind { bold, italic, underline, strike, font };

struct Colour {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

// One piece of a marked-up text: a run of text, or a tag.
struct Piece {
  std::string_view text;  // empty for a tag
  bool isTag = false;
  TagKind kind = TagKind::bold;
  bool closing = false;
  std::string_view face;         // an opening font tag's face attribute, as written
  std::string_view colourValue;  // its color attribute, as written
  std::optional<Colour> colour;  // that attribute when it is "#RRGGBB"
};

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `text` starts with `word`, ignoring the letter case of `text`.
bool startsWithWord(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (lower(text[i]) != word[i]) return false;
  }
  return true;
}

// Whether `text` is `word`, ignoring the letter case of `text`.
bool isWord(std::string_view text, std::string_view word) {
  return text.size() == word.size() && startsWithWord(text, word);
}

Piece textPiece(std::string_view text) {
  Piece piece;
  piece.text = text;
  return piece;
}

std::optional<int> hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char l = lower(c);
  if (l >= 'a' && l <= 'f') return l - 'a' + 10;
  return std::nullopt;
}

std::optional<Colour> parseColour(std::string_view value) {
  if (value.size() != 7 || value[0] != '#') return std::nullopt;
  std::uint8_t channels[3];
  for (int i = 0; i < 3; ++i) {
    const auto high = hexValue(value[1 + 2 * i]);
    const auto low = hexValue(value[2 + 2 * i]);
    if (!high || !low) return std::nullopt;
    channels[i] = static_cast<std::uint8_t>(*high * 16 + *low);
  }
  return Colour{channels[0], channels[1], channels[2]};
}

// The attributes of a font tag, `text` starting after "<font" and running to
// the end of the marked-up text: ` name="value"` pairs, then ">". Returns the
// tag's length from "<font" to ">", and sets the face and colour of `tag`;
// nothing when malformed.
std::optional<std::size_t> readFontAttributes(std::string_view text, Piece& tag) {
  std::size_t at = 0;
  for (;;) {
    const std::size_t start = at;
    while (at < text.size() && text[at] == ' ') ++at;
    if (at < text.size() && text[at] == '>') return at + 1;
    if (at == start) return std::nullopt;  // attributes are separated by spaces
    const std::size_t nameStart = at;
    while (at < text.size() && lower(text[at]) >= 'a' && lower(text[at]) <= 'z') ++at;
    const std::string_view name = text.substr(nameStart, at - nameStart);
    if (name.empty() || text.substr(at, 2) != "=\"") return std::nullopt;
    at += 2;
    const std::size_t valueEnd = text.find('"', at);
    if (valueEnd == std::string_view::npos) return std::nullopt;
    const std::string_view value = text.substr(at, valueEnd - at);
    if (isWord(name, "color")) {
      tag.colourValue = value;
      tag.colour = parseColour(value);
    } else if (isWord(name, "face")) {
      tag.face = value;
    }
    at = valueEnd + 1;
  }
}

// The tag at the start of `text` (which starts with "<"): its piece and length.
std::optional<std::pair<Piece, std::size_t>> readTag(std::string_view text) {
  static constexpr struct {
    std::string_view open;
    std::string_view close;
    TagKind kind;
  } kSimpleTags[] = {{"<b>", "</b>", TagKind::bold},
                     {"<i>", "</i>", TagKind::italic},
                     {"<u>", "</u>", TagKind::underline},
                     {"<s>", "</s>", TagKind::strike}};
  Piece piece;
  piece.isTag = true;
  for (const auto& tag : kSimpleTags) {
    piece.kind = tag.kind;
    if (startsWithWord(text, tag.open)) return std::pair{piece, tag.open.size()};
    piece.closing = true;
    if (startsWithWord(text, tag.close)) return std::pair{piece, tag.close.size()};
    piece.closing = false;
  }
  piece.kind = TagKind::font;
  if (startsWithWord(text, "</font>")) {
    piece.closing = true;
    return std::pair{piece, std::string_view("</font>").size()};
  }
  constexpr std::string_view kFontOpen = "<font";
  if (!startsWithWord(text, kFontOpen)) return std::nullopt;
  const auto length = readFontAttributes(text.substr(kFontOpen.size()), piece);
  if (!length) return std::nullopt;
  return std::pair{piece, kFontOpen.size() + *length};
}

std::vector<Piece> scan(std::string_view text) {
  std::vector<Piece> pieces;
  std::size_t runStart = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto tag = text[at] == '<' ? readTag(text.substr(at)) : std::nullopt;
    if (!tag) {
      ++at;
      continue;
    }
    if (at > runStart) pieces.push_back(textPiece(text.substr(runStart, at - runStart)));
    pieces.push_back(tag->first);
    at += tag->second;
    runStart = at;
  }
  if (at > runStart) pieces.push_back(textPiece(text.substr(runStart, at - runStart)));
  return pieces;
}

// Appends a bold, italic, underline or strike tag in lower case.
void appendSimpleTag(std::string& result, const Piece& tag) {
  static constexpr std::string_view kNames[] = {"b", "i", "u", "s"};  // by TagKind
  result += tag.closing ? "</" : "<";
  result += kNames[static_cast<int>(tag.kind)];
  result += '>';
}

// Text in WebVTT cue text, where "&", "<" and ">" are markup.
void appendWebVttText(std::string& result, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        result += "&amp;";
        break;
      case '<':
        result += "&lt;";
        break;
      case '>':
        result += "&gt;";
        break;
      default:
        result += c;
    }
  }
}

// A font face as a CSS string. The plug-in writes a double quote in a face as
// "&quot;". Quotes, backslashes, angle brackets (a style block must not hold
// "-->") and control characters are escaped as CSS hex escapes.
std::string cssString(std::string_view face) {
  constexpr std::string_view kQuote = "&quot;";
  std::string result = "\"";
  for (std::size_t at = 0; at < face.size(); ++at) {
    char c = face[at];
    if (face.substr(at, kQuote.size()) == kQuote) {
      c = '"';
      at += kQuote.size() - 1;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || c == '<' || c == '>' || byte < 0x20 || byte == 0x7F) {
      result += '\\';
      if (byte >= 0x10) result += kHex[byte >> 4];
      result += kHex[byte & 0xF];
      result += ' ';
    } else {
      result += c;
    }
  }
  return result + "\"";
}

// The CSS declarations of an opening font tag's colour and face, or empty
// when it has neither (a colour that is not "#RRGGBB" is none).
std::string cueDeclarations(const Piece& font) {
  std::string declarations;
  if (font.colour) {
    declarations = "color: #";
    for (const std::uint8_t channel : {font.colour->red, font.colour->green, font.colour->blue}) {
      declarations += kHex[channel >> 4];
      declarations += kHex[channel & 0xF];
    }
    declarations += ";";
  }
  if (!font.face.empty()) {
    if (!declarations.empty()) declarations += ' ';
    declarations += "font-family: " + cssString(font.face) + ";";
  }
  return declarations;
}

std::string colourSequence(const std::optional<Colour>& colour) {
  // White, the colour most files give, is the terminal's own text colour:
  // white itself would vanish on a light background.
  if (!colour || (colour->red == 0xFF && colour->green == 0xFF && colour->blue == 0xFF)) return "\x1b[39m";
  return "\x1b[38;2;" + std::to_string(colour->red) + ";" + std::to_string(colour->green) + ";" +
         std::to_string(colour->blue) + "m";
}

}  // namespace

std::string markupToTerminal(std::string_view text, bool colours) {
  struct Attribute {
    const char* on;
    const char* off;
    int depth = 0;
  };
  Attribute attributes[] = {
      {"\x1b[1m", "\x1b[22m"}, {"\x1b[3m", "\x1b[23m"}, {"\x1b[4m", "\x1b[24m"}, {"\x1b[9m", "\x1b[29m"}};
  std::vector<std::optional<Colour>> fonts;  // the colour of every open font tag, innermost last
  std::string result;
  bool styled = false;
  for (const Piece& piece : scan(text)) {
    if (!piece.isTag) {
      result += piece.text;
      continue;
    }
    if (piece.kind == TagKind::font) {
      if (!colours) continue;
      if (!piece.closing) {
        fonts.push_back(piece.colour);
        if (piece.colour) result += colourSequence(piece.colour);
      } else if (!fonts.empty()) {
        const bool coloured = fonts.back().has_value();
        fonts.pop_back();
        std::optional<Colour> outer;
        for (const auto& font : fonts) {
          if (font) outer = font;
        }
        if (coloured) result += colourSequence(outer);
      }
      styled = styled || piece.colour.has_value();
      continue;
    }
    Attribute& attribute = attributes[static_cast<int>(piece.kind)];
    if (!piece.closing) {
      if (attribute.depth++ == 0) result += attribute.on;
      styled = true;
    } else if (attribute.depth > 0 && --attribute.depth == 0) {
      result += attribute.off;
    }
  }
  if (styled) result += "\x1b[0m";
  return result;
}

std::string markupToPlainText(std::string_view text) {
  std::string result;
  for (const Piece& piece : scan(text)) result += piece.text;
  return result;
}

std::string markupToSubRip(std::string_view text) {
  std::string result;
  std::vector<bool> fontsWritten;  // per open font tag, innermost last
  bool lineShown = false;          // the line so far holds more than white space
  for (const Piece& piece : scan(text)) {
    if (!piece.isTag) {
      for (const char c : piece.text) {
        if (c == '\n') {
          if (!lineShown) result += kNoBreakSpace;
          lineShown = false;
        } else if (c != ' ' && c != '\t') {
          lineShown = true;
        }
        result += c;
        if (c == '<' || c == '{') result += kWordJoiner;
      }
    } else if (piece.kind != TagKind::font) {
      appendSimpleTag(result, piece);
    } else if (!piece.closing) {
      fontsWritten.push_back(!piece.face.empty() || !piece.colourValue.empty());
      if (!fontsWritten.back()) continue;
      result += "<font";
      if (!piece.face.empty()) result.append(" face=\"").append(piece.face).append("\"");
      if (!piece.colourValue.empty()) result.append(" color=\"").append(piece.colourValue).append("\"");
      result += '>';
    } else if (!fontsWritten.empty()) {
      if (fontsWritten.back()) result += "</font>";
      fontsWritten.pop_back();
    }
  }
  if (!lineShown) result += kNoBreakSpace;
  return result;
}

void WebVttStyles::addStylesOf(std::string_view text) {
  for (const Piece& piece : scan(text)) {
    if (!piece.isTag || piece.kind != TagKind::font || piece.closing) continue;
    std::string declarations = cueDeclarations(piece);
    if (!declarations.empty() && !classOf(declarations)) declarations_.push_back(std::move(declarations));
  }
}

std::string WebVttStyles::styleBlock() const {
  if (declarations_.empty()) return "";
  std::string block = "STYLE\n";
  for (std::size_t i = 0; i < declarations_.size(); ++i) {
    block += "::cue(." + className(i) + ") { " + declarations_[i] + " }\n";
  }
  return block + "\n";
}

std::string WebVttStyles::cueText(std::string_view text) const {
  std::string result;
  std::vector<bool> spans;  // per open font tag, innermost last: whether it opened a span
  for (const Piece& piece : scan(text)) {
    if (!piece.isTag) {
      appendWebVttText(result, piece.text);
    } else if (piece.kind == TagKind::strike) {
      continue;  // WebVTT has no struck-out text
    } else if (piece.kind != TagKind::font) {
      appendSimpleTag(result, piece);
    } else if (!piece.closing) {
      const auto index = classOf(cueDeclarations(piece));
      spans.push_back(index.has_value());
      if (index) result += "<c." + className(*index) + ">";
    } else if (!spans.empty()) {
      if (spans.back()) result += "</c>";
      spans.pop_back();
    }
  }
  return result;
}

std::optional<std::size_t> WebVttStyles::classOf(const std::string& declarations) const {
  for (std::size_t i = 0; i < declarations_.size(); ++i) {
    if (declarations_[i] == declarations) return i;
  }
  return std::nullopt;
}

std::string WebVttStyles::className(std::size_t index) { return "font" + std::to_string(index + 1); }

}  // namespace Kelvo::subhost
