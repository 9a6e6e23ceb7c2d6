#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host_process.h"

namespace Kelvo::platform {

std::string executablePath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::string();
    // A result that fills the buffer may have been cut: try again with more room.
    if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  // The bytes as given; on POSIX they are the file names' own bytes.
  return std::vector<std::string>(argv, argv + argc);
}

// Nothing to do: POSIX streams and terminals take the bytes as written.
void prepareStandardOutput() {}

OutputWrite writeStandardOutput(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(STDOUT_FILENO, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EPIPE) return OutputWrite{OutputWrite::Result::readerGone, std::string()};
    if (written < 0) return OutputWrite{OutputWrite::Result::failed, std::strerror(errno)};
    if (written == 0) return OutputWrite{OutputWrite::Result::failed, "the output took no bytes"};
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return OutputWrite{};
}

bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

int standardOutputColumns() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

std::string readAccessProblem(const std::string& path) {
  // Non-blocking, so that a FIFO without a writer does not hold the program.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return std::strerror(errno);
  ::close(descriptor);
  return std::string();
}

std::string userLocaleName() {
  // The message locale, in the order of precedence the C library uses.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return std::string();
}

}  // namespace Kelvo::platform
