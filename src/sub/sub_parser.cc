#include "sub/sub_parser.h"

#include <cassert>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "log/log_statements.h"
#include "sub/scan_format.h"
#include "sub/sub_style.h"
#include "sub/sub_time_line.h"
#include "sub/text_tokenizer.h"
#include "text/byte_scan.h"

namespace Kelvo {

namespace {

// The lines of a text, cut in place as a TextTokenizer cuts them at CR and
// LF, with their 1-based numbers in the file: CR LF, LF and a lone CR each end
// one line, blank lines included. Blank lines are skipped; the text ends at
// its first NUL, and once next() has answered null it always does.
class LineReader {
 public:
  // Requires: text[length] == '\0'.
  LineReader(char* text, std::size_t length)
      : at(text), limit(text + length), lineEnds(reinterpret_cast<const std::uint8_t*>(text), '\0', '\n', '\r') {}

  // The next non-blank line, NUL-terminated in place, or null at the end.
  char* next() {
    lineNumber += endsCut;
    endsCut = 0;
    for (; *at == '\r' || *at == '\n'; ++at) {
      if (endsLine(at)) ++lineNumber;
    }
    if (*at == '\0') return nullptr;
    char* const line = at;
    at = findLineEnd(at);
    end = at;
    if (*at != '\0') {
      endsCut = endsLine(at) ? 1 : 0;  // counted with the next line
      *at++ = '\0';
    }
    return line;
  }

  std::uint32_t number() const { return lineNumber; }
  // Just past the last character of the line that next() returned.
  char* lineEnd() const { return end; }
  // The line that next() returned, `line`, with its length.
  std::string_view lineView(const char* line) const {
    return std::string_view(line, static_cast<std::size_t>(end - line));
  }

 private:
  // The first CR, LF or NUL at or after `p`. Requires: one comes at or
  // before `limit`.
  char* findLineEnd(char* p) {
    const auto* const bytes = reinterpret_cast<const std::uint8_t*>(p);
    p += lineEnds.skipTo(bytes, reinterpret_cast<const std::uint8_t*>(limit)) - bytes;
    while (*p != '\0' && *p != '\n' && *p != '\r') ++p;
    return p;
  }

  // A CR followed by LF ends its line together with the LF.
  static bool endsLine(const char* c) { return *c == '\n' || c[1] != '\n'; }

  char* at;
  const char* limit;
  // Cutting a line writes a NUL over its CR or LF, which the finder allows.
  bytescan::ByteFinder lineEnds;
  char* end = nullptr;
  std::uint32_t endsCut = 0;     // 1 when the NUL after the last line replaced a line end
  std::uint32_t lineNumber = 1;  // before the first line: the line ends before it count
};

bool namesStyleField(const char* line) {
  for (const char* tag : {"[COLF]", "[STYLE]", "[SIZE]", "[FONT]"}) {
    if (std::strstr(line, tag) != nullptr) return true;
  }
  return false;
}

// One header line: a delay, a comment, a line of style fields, or nothing.
void readHeaderLine(char* line, SubStyle& style, std::int32_t& delayFrames) {
  std::int32_t frames = 0;
  std::string_view comment;
  if (scanFormat(line, "[DELAY]%d", &frames) == 1) {
    delayFrames = frames;
  } else if (scanFormat(line, "[COMMENT]%[^\r\n]", &comment) == 1) {
    // A comment means nothing to the player, whatever tags it names.
  } else if (namesStyleField(line)) {
    TextTokenizer fields(line);
    while (const char* field = fields.nextToken(",\r\n")) style.applyStyleField(field);
  }
}

// Whether a number, as "%d" reads it, starts `line`: a time line, or a line
// written as one, cannot start otherwise, and text lines rarely do.
bool startsWithNumber(const char* line) {
  while (isScanSpace(*line)) ++line;
  if (*line == '-' || *line == '+') ++line;
  return isScanDigit(*line);
}

// Joins an entry's text lines with "\n", every "[br]" (found left to right,
// without overlap) as "\n", in place from where its first line starts, and
// NUL-terminates the result; returns its length. Each separator between two
// lines is at least one line-end byte and each "[br]" shrinks to one byte, so
// the joined text never overtakes what is still to be read, and its
// terminator lands at the latest on the byte that ended the last line.
// Requires: `lines` is not empty and lies in order in one writable text.
std::uint32_t joinInPlace(const std::vector<std::string_view>& lines) {
  char* const begin = const_cast<char*>(lines.front().data());
  char* out = begin;
  // Text that is already where it belongs (every line of a file with LF
  // endings and no "[br]") is not copied onto itself.
  const auto moveTo = [&out](const char* from, std::size_t count) {
    if (out != from) std::memmove(out, from, count);
    out += count;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) *out++ = '\n';
    std::string_view line = lines[i];
    for (std::size_t lineBreak = line.find("[br]"); lineBreak != std::string_view::npos;
         lineBreak = line.find("[br]")) {
      moveTo(line.data(), lineBreak);
      *out++ = '\n';
      line.remove_prefix(lineBreak + 4);
    }
    moveTo(line.data(), line.size());
  }
  *out = '\0';
  return static_cast<std::uint32_t>(out - begin);
}

}  // namespace

FrameRatio frameRatioOrDefault(std::uint32_t multiplier, std::uint32_t divisor) {
  if (multiplier == 0 || divisor == 0) return kDefaultFrameRatio;
  return FrameRatio{multiplier, divisor};
}

std::uint32_t delayMilliseconds(std::int32_t frames, FrameRatio ratio) {
  assert(ratio.divisor != 0);
  const bool negative = frames < 0;
  const std::uint32_t count = negative ? 0u - static_cast<std::uint32_t>(frames) : static_cast<std::uint32_t>(frames);
  const std::uint64_t product = std::uint64_t{count} * 1000u;
  // a x m / d as (a / d) x m + (a % d) x m / d: the second product fits 64
  // bits, the first only needs its low bits.
  const std::uint64_t quotient =
      product / ratio.divisor * ratio.multiplier + product % ratio.divisor * ratio.multiplier / ratio.divisor;
  const auto milliseconds = static_cast<std::uint32_t>(quotient);
  return negative ? 0u - milliseconds : milliseconds;
}

bool parseSubText(EntryStore& store, FrameRatio ratio) {
  char* const text = store.textData();
  const std::uint32_t length = store.textLength();
  assert(text != nullptr && text[length] == '\0' && store.empty());
  const std::size_t mark = byteOrderMarkLength(std::string_view(text, length));
  LineReader lines(text + mark, length - mark);

  SubStyle style;
  std::int32_t delayFrames = 0;
  char* line = lines.next();
  for (; line != nullptr && line[0] == '['; line = lines.next()) readHeaderLine(line, style, delayFrames);
  style.buildFontTags();
  store.setMarkup(style.opening(), style.closing());

  if (line == nullptr) return true;
  std::optional<SubTimes> times = readTimeLine(lines.lineView(line));
  if (!times) return false;
  const std::uint32_t delay = delayMilliseconds(delayFrames, ratio);

  // The current entry's text lines; none while the lines after a broken time
  // line are skipped.
  std::vector<std::string_view> textLines;
  const auto finishEntry = [&] {
    if (times && !textLines.empty()) {
      const auto offset = static_cast<std::uint32_t>(textLines.front().data() - text);
      const std::uint32_t bodyLength = joinInPlace(textLines);
      store.add(times->start + delay, times->end - times->start, offset, bodyLength);
    }
    textLines.clear();
  };
  while ((line = lines.next()) != nullptr) {
    if (startsWithNumber(line)) {
      if (const std::optional<SubTimes> next = readTimeLine(lines.lineView(line))) {
        finishEntry();
        times = next;
        continue;
      }
      if (startsLikeTimeLine(line)) {
        finishEntry();
        times.reset();
        logs::kSkippedTimeLine.log(lines.number(), line);
        continue;
      }
    }
    if (times) textLines.push_back(lines.lineView(line));
  }
  finishEntry();
  store.settleUnendedEntries();
  return true;
}

}  // namespace Kelvo
