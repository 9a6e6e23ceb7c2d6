// A sign of life for a long dump: one line on standard error, rewritten in
// place, that says which file is being opened and then how many chunks have
// been read and up to which time. Shown only on a terminal that moves its
// cursor, and only while the dump itself goes elsewhere (a file or a pipe),
// so that it never mixes with the output.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace Kelvo::subhost {

class Progress {
 public:
  // Writes to `err` when `shown`; otherwise every call does nothing.
  Progress(std::ostream& err, bool shown) : err_(err), shown_(shown) {}
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress() { clear(); }

  // "subhost: opening FILE (N bytes)", the size left out when unknown.
  void opening(const std::string& file, std::optional<std::uintmax_t> bytes);
  // Counts a chunk that starts at `timestamp` ms; the line shows the count
  // for the first chunk and then at most every 100 ms of wall time.
  void chunk(std::uint32_t timestamp);
  // Erases the line; the next call draws it again.
  void clear();

 private:
  void draw(const std::string& text);

  std::ostream& err_;
  bool shown_;
  bool onScreen_ = false;
  std::string file_;
  std::uint64_t chunks_ = 0;
  std::chrono::steady_clock::time_point drawn_{};
};

}  // namespace Kelvo::subhost
