#include "play_screen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "markup.h"

namespace Kelvo::subhost {

namespace {

constexpr const char* kEraseLine = "\r\x1b[K";
constexpr const char* kEraseBelow = "\x1b[J";

}  // namespace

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
  if (lines_ > 0) out_ << "\x1b[" << lines_ << "A" << kEraseBelow;
  lines_ = 0;
  for (const Shown& each : shown_) {
    const std::string block = formatPlayedChunk(each.chunk, colour_);
    lines_ += static_cast<int>(std::count(block.begin(), block.end(), '\n'));
    out_ << block;
  }
  status_ = false;
  drawStatus(now);
}

void PlayScreen::drawStatus(std::int64_t now) {
  out_ << kEraseLine << '[' << formatClockTime(static_cast<std::uint32_t>(std::max<std::int64_t>(now, 0))) << ']'
       << std::flush;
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
