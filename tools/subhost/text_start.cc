/*
 * Reads the start of a file's bytes as the plug-in's parser would and fills a TextStart.
 * examineTextStart uses the signature and code page to decide whether the bytes are readable
 * unconverted. findFirstLine then skips the byte-order mark, blank lines and header lines.
 * quotable checks that the first other line is UTF-8 and cuts it for quoting.
 */
#include "text_start.h"

#include <cstdint>

#include "text/byte_scan.h"

namespace Kelvo::subhost {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// `line` cut after kQuotedCharacters characters, or nullopt when it is not UTF-8.
std::optional<std::string> quotable(std::string_view line) {
  const auto* at = reinterpret_cast<const std::uint8_t*>(line.data());
  const auto* const end = at + line.size();
  // Counts characters, not bytes: a 61-character ASCII line returns its first 60 bytes plus "...",
  // while a line of exactly 60 ends the loop at `end` and comes back whole.
  for (std::size_t characters = 0; at < end; ++characters) {
    if (characters == kQuotedCharacters) {
      return std::string(
                 line.substr(0, static_cast<std::size_t>(at - reinterpret_cast<const std::uint8_t*>(line.data())))) +
             "...";
    }
    const std::uint32_t length = bytescan::legalSequenceLength(at, end);
    // Only bytes before the cut are checked.
    if (length == 0) return std::nullopt;
    at += length;
  }
  return std::string(line);
}

// The parser's view of `text`: it ends at its first zero byte, a leading
// byte-order mark is skipped, and lines end at CR or LF, blank ones skipped.
void findFirstLine(std::string_view text, TextStart& start) {
  text = text.substr(0, text.find('\0'));
  if (text.starts_with(kUtf8Mark)) text.remove_prefix(kUtf8Mark.size());
  while (!text.empty()) {
    if (isLineEnd(text.front())) {
      text.remove_prefix(1);
      continue;
    }
    std::size_t length = 0;
    while (length < text.size() && !isLineEnd(text[length])) ++length;
    const std::string_view line = text.substr(0, length);
    // `line` is never empty here, since its first byte is no line end.
    if (line.front() != '[') {
      start.hasFirstLine = true;
      start.firstLine = quotable(line);
      return;
    }
    start.afterHeader = true;
    text.remove_prefix(length);
  }
}

}  // namespace

TextStart examineTextStart(std::string_view bytes, bool honourSignature, bool codepageGiven) {
  TextStart start;
  const bytescan::Signature* const signature =
      honourSignature ? bytescan::findSignature(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())
                      : nullptr;
  std::string_view text = bytes;
  if (signature != nullptr) {
    text.remove_prefix(signature->bytes.size());
    start.onlySignature = text.empty();
    // A UTF-8 signature keeps the text readable even when a code page was given.
    start.readable = signature->bytes == kUtf8Mark;
  } else {
    start.readable = !codepageGiven;
  }
  if (!start.readable || text.empty()) return start;
  // A leading zero byte leaves findFirstLine an empty text, so hasFirstLine stays false.
  start.zeroFirst = text.front() == '\0';
  findFirstLine(text, start);
  return start;
}

}  // namespace Kelvo::subhost
