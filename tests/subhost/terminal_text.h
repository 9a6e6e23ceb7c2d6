// Reading what subhost writes to a terminal: the status line it rewrites in
// place ("\r\x1b[K" to erase the line, then "[HH:MM:SS.mmm]"), whose clock
// times follow the wall clock and so are taken out before comparing; and
// what a terminal of a given width shows after it all.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvo::testing {

inline constexpr std::string_view kEraseLine = "\r\x1b[K";
inline constexpr std::string_view kWrapOff = "\x1b[?7l";
inline constexpr std::string_view kWrapOn = "\x1b[?7h";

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

// `out` without every line erasure and the status clock that follows one,
// and without the switches of the terminal's line wrapping.
inline std::string withoutStatusLines(std::string_view out) {
  std::string kept;
  for (std::size_t at = 0; at < out.size();) {
    if (out.substr(at, kWrapOff.size()) == kWrapOff || out.substr(at, kWrapOn.size()) == kWrapOn) {
      at += kWrapOff.size();
      continue;
    }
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

// The screen of a terminal `columns` wide after it showed some output: the
// text of each row, without trailing spaces, from the first row written.
// It takes what subhost writes: characters (one column each; a UTF-8
// sequence counts once), "\n" as a terminal with the usual output settings
// takes it (to the start of the next row), "\r", and the control sequences
// for moving up (ESC [ n A), erasing below (ESC [ J) and to the line's end
// (ESC [ K), and line wrapping (ESC [ ? 7 l / h); colours and attributes
// (ESC [ ... m) change nothing it records. The screen does not scroll: rows
// are added below as the cursor reaches them.
class ScreenModel {
 public:
  explicit ScreenModel(std::size_t columns) : columns_(columns), rows_(1) {}

  void write(std::string_view out) {
    for (std::size_t at = 0; at < out.size();) {
      const unsigned char c = static_cast<unsigned char>(out[at]);
      if (c == 0x1B && at + 1 < out.size() && out[at + 1] == '[') {
        std::size_t end = at + 2;
        while (end < out.size() && (out[end] < 0x40 || out[end] > 0x7E)) ++end;
        control(out.substr(at + 2, end - at - 2), end < out.size() ? out[end] : '\0');
        at = end + 1;
        continue;
      }
      if (c == '\n') {
        moveTo(row_ + 1, 0);
      } else if (c == '\r') {
        column_ = 0;
      } else if ((c & 0xC0) != 0x80) {  // not a UTF-8 continuation byte
        put(out.substr(at, sequenceLength(c)));
      }
      ++at;
    }
  }

  std::vector<std::string> rows() const {
    std::vector<std::string> text;
    for (const auto& row : rows_) {
      std::string line;
      for (const std::string& cell : row) line += cell.empty() ? " " : cell;
      line.erase(line.find_last_not_of(' ') + 1);
      text.push_back(line);
    }
    return text;
  }

  // Whether no row shows anything.
  bool blank() const {
    const auto text = rows();
    return std::all_of(text.begin(), text.end(), [](const std::string& row) { return row.empty(); });
  }

 private:
  static std::size_t sequenceLength(unsigned char first) {
    return first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
  }

  void control(std::string_view parameters, char final) {
    if (final == 'A') {
      const std::size_t up = parameters.empty() ? 1 : std::stoul(std::string(parameters));
      moveTo(row_ >= up ? row_ - up : 0, column_);
    } else if (final == 'J') {
      rows_.resize(row_ + 1);
      eraseLineFrom(column_);
    } else if (final == 'K') {
      eraseLineFrom(column_);
    } else if ((final == 'l' || final == 'h') && parameters == "?7") {
      wrap_ = final == 'h';
    }
  }

  void put(std::string_view character) {
    if (column_ >= columns_) {
      if (wrap_) {
        moveTo(row_ + 1, 0);
      } else {
        column_ = columns_ - 1;  // the last column is written over
      }
    }
    rows_[row_].resize(std::max(rows_[row_].size(), column_ + 1));
    rows_[row_][column_++] = std::string(character);
  }

  void moveTo(std::size_t row, std::size_t column) {
    row_ = row;
    column_ = column;
    if (rows_.size() <= row_) rows_.resize(row_ + 1);
  }

  void eraseLineFrom(std::size_t column) {
    if (rows_[row_].size() > column) rows_[row_].resize(column);
  }

  std::size_t columns_;
  std::vector<std::vector<std::string>> rows_;  // each cell one character
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  bool wrap_ = true;
};

}  // namespace Kelvo::testing
