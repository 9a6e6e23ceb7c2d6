// Reading what subhost writes to a terminal: the status line it rewrites in
// place ("\r\x1b[K" to erase the line, then "[HH:MM:SS.mmm]"), whose clock
// times follow the wall clock and so are taken out before comparing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Kelvo::testing {

inline constexpr std::string_view kEraseLine = "\r\x1b[K";

// Whether `text` is a clock time "HH:MM:SS.mmm" (two or more digits of hours).
inline bool isClockTime(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon < 2 || text.size() != colon + 10) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char expected = i == colon || i == colon + 3 ? ':' : i == colon + 6 ? '.' : '0';
    if (expected == '0' ? (text[i] < '0' || text[i] > '9') : text[i] != expected) return false;
  }
  return true;
}

// The length of the status clock "[HH:MM:SS.mmm]" at the start of `text`, or 0.
inline std::size_t statusClockLength(std::string_view text) {
  const std::size_t close = text.find(']');
  if (text.empty() || text[0] != '[' || close == std::string_view::npos) return 0;
  return isClockTime(text.substr(1, close - 1)) ? close + 1 : 0;
}

// `out` without every line erasure and the status clock that follows one.
inline std::string withoutStatusLines(std::string_view out) {
  std::string kept;
  for (std::size_t at = 0; at < out.size();) {
    if (out.substr(at, kEraseLine.size()) == kEraseLine) {
      at += kEraseLine.size();
      at += statusClockLength(out.substr(at));
      continue;
    }
    kept += out[at++];
  }
  return kept;
}

// Whether `out` shows the status clock somewhere.
inline bool showsStatusClock(std::string_view out) {
  for (std::size_t at = out.find(kEraseLine); at != std::string_view::npos; at = out.find(kEraseLine, at + 1)) {
    if (statusClockLength(out.substr(at + kEraseLine.size())) > 0) return true;
  }
  return false;
}

}  // namespace Kelvo::testing
