// What `subhost play` shows on an interactive terminal: the subtitles on
// screen now, each cleared when it ends, and below them one status line with
// the media clock ("[00:00:05.300]"), rewritten while the player waits. PlayClock drives it: a
// media clock that, while it waits, wakes at every subtitle's end and a few
// times a second for the status line. One thread uses them.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "media_clocks.h"
#include "output_formats.h"

namespace Kelvo::subhost {

// `text` (UTF-8 with terminal control sequences, which take no room) with its
// lines broken to fit `columns` columns: at the last space that fits, else
// within the word. East Asian wide characters take two columns, combining
// marks none. Every other character, and every byte that is not UTF-8, one.
// Requires: columns > 0.
std::string wrapForTerminal(std::string_view text, int columns);

class PlayScreen {
 public:
  // Writes to `out`, a terminal `columns()` wide (0: unknown, taken as 80),
  // the subtitles' markup in `style`. The terminal's own line wrapping is off
  // while the screen draws, so each line it writes takes one row and a redraw
  // clears exactly what it drew.
  PlayScreen(std::ostream& out, PlayStyle style, std::function<int()> columns)
      : out_(out), style_(style), columns_(std::move(columns)) {}

  // Shows `chunk` below those still on screen at media time `now`.
  void show(const ChunkRecord& chunk, std::int64_t now);
  // Clears the subtitles that have ended by `now`, and shows `now` on the
  // status line.
  void tick(std::int64_t now);
  // The earliest end of a subtitle on screen, or -1 when none is.
  std::int64_t nextEnd() const;
  // The latest end of a subtitle on screen, or -1 when none is.
  std::int64_t lastEnd() const;
  // Removes the status line, leaving what is on screen.
  void finish();

 private:
  struct Shown {
    ChunkRecord chunk;
    std::int64_t end;
  };
  // Erases what was drawn and draws the subtitles and the status line anew.
  void redraw(std::int64_t now);
  void drawStatus(std::int64_t now);

  std::ostream& out_;
  PlayStyle style_;
  std::function<int()> columns_;
  std::vector<Shown> shown_;
  int lines_ = 0;        // rows the subtitles on screen take, the status line's not counted
  bool status_ = false;  // a status line is on screen
};

// A wall clock that keeps `screen` current while it waits.
class PlayClock final : public HostClock {
 public:
  // As WallClock(start, speed). Requires: `screen` outlives the clock.
  PlayClock(std::int64_t start, double speed, PlayScreen& screen);
  std::int32_t getMediaTime() override { return wall_.getMediaTime(); }
  // Waits as WallClock does, stopping at each subtitle's end to clear it and
  // about ten times a second of wall time to show the clock.
  void advanceTo(std::int64_t time) override;

 private:
  WallClock wall_;
  PlayScreen& screen_;
  std::int64_t statusStep_;  // media ms between status updates
};

}  // namespace Kelvo::subhost
