/*
 * Keeps one status line on standard error. Every draw rewrites the line in place and clear erases
 * it. chunk counts every chunk but redraws at most once per kInterval.
 */
#include "progress.h"

#include "output_formats.h"

namespace Kelvo::subhost {

namespace {

constexpr const char* kEraseLine = "\r\x1b[K";
constexpr std::chrono::milliseconds kInterval(100);

}  // namespace

void Progress::opening(const std::string& file, std::optional<std::uintmax_t> bytes) {
  file_ = file;
  std::string text = "subhost: opening " + file;
  if (bytes) text += " (" + std::to_string(*bytes) + " bytes)";
  draw(text);
}

void Progress::chunk(std::uint32_t timestamp) {
  ++chunks_;
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  // The first chunk always draws, even just after opening drew. For later chunks arriving 30 ms
  // and then 120 ms after a draw, the first is skipped and the second draws.
  if (chunks_ > 1 && now - drawn_ < kInterval) return;
  draw("subhost: " + file_ + ": " + std::to_string(chunks_) + (chunks_ == 1 ? " chunk" : " chunks") + " read, at " +
       formatClockTime(timestamp));
}

void Progress::clear() {
  if (!onScreen_) return;
  err_ << kEraseLine << std::flush;
  onScreen_ = false;
}

void Progress::draw(const std::string& text) {
  if (!shown_) return;
  err_ << kEraseLine << text << std::flush;
  onScreen_ = true;
  drawn_ = std::chrono::steady_clock::now();
}

}  // namespace Kelvo::subhost
