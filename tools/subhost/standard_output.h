// Standard output as a stream buffer that no failed write gets past: a write
// that fails, or stops short, throws OutputFailure out of the stream that
// writes through it (when that stream has badbit among its exceptions), so
// that the program stops at once and says why. One thread writes at a time.
#pragma once

#include <streambuf>
#include <string>
#include <vector>

namespace Kelvo::subhost {

// Thrown when standard output takes no more: the reader closed the pipe
// (`readerGone`, which ends the program quietly), or the system's `reason`.
struct OutputFailure {
  bool readerGone = false;
  std::string reason;
};

class StandardOutput final : public std::streambuf {
 public:
  StandardOutput();
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;
  // Writes what is still held, ignoring a failure: none can be reported now.
  ~StandardOutput() override;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  // Writes what is held; throws OutputFailure when the write fails.
  void writeHeld();

  std::vector<char> buffer_;
  bool failed_ = false;  // once a write failed, what follows is dropped
};

}  // namespace Kelvo::subhost
