#include "play_screen.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>

#include "markup.h"

namespace Kelvo::subhost {

namespace {

constexpr const char* kEraseLine = "\r\x1b[K";
constexpr const char* kEraseBelow = "\x1b[J";
// The terminal's own line wrapping off and on again: what the screen draws
// takes exactly the rows it counts, however wide the terminal draws a character.
constexpr const char* kWrapOff = "\x1b[?7l";
constexpr const char* kWrapOn = "\x1b[?7h";
constexpr int kAssumedColumns = 80;

// The columns a terminal gives the character `c`.
int columnsOf(char32_t c) {
  struct Range {
    char32_t first;
    char32_t last;
  };
  // Combining marks and zero-width characters.
  static constexpr Range kNone[] = {{0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},
                                    {0x064B, 0x065F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
                                    {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}};
  // East Asian wide and full-width characters, and the emoji blocks.
  static constexpr Range kTwo[] = {{0x1100, 0x115F},   {0x2E80, 0x303E},  {0x3041, 0x33FF}, {0x3400, 0x4DBF},
                                   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},  {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
                                   {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},  {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F},
                                   {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD}};
  const auto within = [c](const Range& range) { return c >= range.first && c <= range.last; };
  if (std::any_of(std::begin(kNone), std::end(kNone), within)) return 0;
  if (std::any_of(std::begin(kTwo), std::end(kTwo), within)) return 2;
  return 1;
}

// The length of the UTF-8 sequence or control sequence at the start of
// `text`, and the columns it takes.
std::pair<std::size_t, int> nextCharacter(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (byte(0) == 0x1B && text.size() > 1 && text[1] == '[') {
    // A control sequence runs to its final byte, @ to ~.
    std::size_t end = 2;
    while (end < text.size() && (byte(end) < 0x40 || byte(end) > 0x7E)) ++end;
    return {std::min(end + 1, text.size()), 0};
  }
  const std::size_t length = byte(0) < 0x80 ? 1 : byte(0) >= 0xF0 ? 4 : byte(0) >= 0xE0 ? 3 : byte(0) >= 0xC0 ? 2 : 0;
  if (length == 0 || length > text.size()) return {1, 1};
  char32_t c = length == 1 ? byte(0) : byte(0) & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {1, 1};
    c = (c << 6) | (byte(i) & 0x3F);
  }
  return {length, columnsOf(c)};
}

}  // namespace

std::string wrapForTerminal(std::string_view text, int columns) {
  std::string wrapped;
  int column = 0;
  std::size_t space = std::string::npos;  // in `wrapped`: the last space of the row
  int afterSpace = 0;                     // the row's columns up to and with that space
  for (std::size_t at = 0; at < text.size();) {
    const auto [length, width] = nextCharacter(text.substr(at));
    const std::string_view character = text.substr(at, length);
    at += length;
    if (character == "\n") {
      wrapped += '\n';
      column = 0;
      space = std::string::npos;
      continue;
    }
    if (column + width > columns && column > 0 && character == " ") {
      // A space that does not fit ends the row.
      wrapped += '\n';
      column = 0;
      space = std::string::npos;
      continue;
    }
    if (column + width > columns && column > 0) {
      if (space != std::string::npos) {
        // The words after the row's last space move to the next row.
        wrapped[space] = '\n';
        column -= afterSpace;
        space = std::string::npos;
      }
      if (column + width > columns && column > 0) {
        wrapped += '\n';
        column = 0;
      }
    }
    wrapped += character;
    column += width;
    if (character == " ") {
      space = wrapped.size() - 1;
      afterSpace = column;
    }
  }
  return wrapped;
}

void PlayScreen::show(const ChunkRecord& chunk, std::int64_t now) {
  // Those that ended are cleared at once: the clock stops at every end.
  std::erase_if(shown_, [now](const Shown& each) { return each.end <= now; });
  shown_.push_back(Shown{chunk, static_cast<std::int64_t>(chunk.timestamp) + chunk.duration});
  redraw(now);
}

void PlayScreen::tick(std::int64_t now) {
  const std::size_t before = shown_.size();
  std::erase_if(shown_, [now](const Shown& each) { return each.end <= now; });
  if (shown_.size() != before) {
    redraw(now);
  } else {
    drawStatus(now);
  }
}

std::int64_t PlayScreen::nextEnd() const {
  std::int64_t end = -1;
  for (const Shown& each : shown_) end = end < 0 ? each.end : std::min(end, each.end);
  return end;
}

std::int64_t PlayScreen::lastEnd() const {
  std::int64_t end = -1;
  for (const Shown& each : shown_) end = std::max(end, each.end);
  return end;
}

void PlayScreen::finish() {
  if (status_) out_ << kEraseLine;
  status_ = false;
  out_ << std::flush;
}

void PlayScreen::redraw(std::int64_t now) {
  if (status_) out_ << kEraseLine;
  out_ << kWrapOff;
  if (lines_ > 0) out_ << "\x1b[" << lines_ << "A" << kEraseBelow;
  lines_ = 0;
  const int asked = columns_();
  const int columns = asked > 0 ? asked : kAssumedColumns;
  for (const Shown& each : shown_) {
    const std::string block = wrapForTerminal(formatPlayedChunk(each.chunk, style_), columns);
    lines_ += static_cast<int>(std::count(block.begin(), block.end(), '\n'));
    out_ << block;
  }
  status_ = false;
  drawStatus(now);
}

void PlayScreen::drawStatus(std::int64_t now) {
  out_ << kWrapOff << kEraseLine << '[' << formatClockTime(static_cast<std::uint32_t>(std::max<std::int64_t>(now, 0)))
       << ']' << kWrapOn << std::flush;
  status_ = true;
}

PlayClock::PlayClock(std::int64_t start, double speed, PlayScreen& screen)
    : wall_(start, speed), screen_(screen), statusStep_(std::max<std::int64_t>(1, std::llround(100 * speed))) {}

void PlayClock::advanceTo(std::int64_t time) {
  const std::int64_t target = clampMediaTime(time);
  for (;;) {
    const std::int64_t now = wall_.getMediaTime();
    screen_.tick(now);
    if (now >= target) return;
    std::int64_t step = std::min(target, now + statusStep_);
    const std::int64_t end = screen_.nextEnd();
    if (end > now) step = std::min(step, end);
    wall_.advanceTo(step);
  }
}

}  // namespace Kelvo::subhost
