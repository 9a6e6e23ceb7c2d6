#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include <subcontainer/kelvo_logging.h>

namespace {

// Changes of the destination and every write hold gMutex; whether logging is
// on is read without it, so that a plug-in asking before every statement
// pays no lock while logging is off.
std::mutex gMutex;
std::atomic<std::FILE*> gOut{nullptr};  // null: off
bool gOwnsFile = false;
std::atomic<bool> gEnvironmentRead{false};

void closeLocked() {
  std::FILE* const out = gOut.exchange(nullptr);
  if (gOwnsFile && out != nullptr) std::fclose(out);
  gOwnsFile = false;
}

int configureLocked(const char* destination) {
  closeLocked();
  if (destination == nullptr || destination[0] == '\0') return 0;
  if (std::strcmp(destination, "stderr") == 0) {
    gOut.store(stderr);
    return 0;
  }
  std::FILE* const out = std::fopen(destination, "a");
  gOwnsFile = out != nullptr;
  gOut.store(out);
  return out != nullptr ? 0 : -1;
}

// KELVO_LOG switches logging on at first use, unless the host configured it first.
void readEnvironmentLocked() {
  if (gEnvironmentRead.load()) return;
  if (gOut.load() == nullptr) configureLocked(std::getenv("KELVO_LOG"));
  gEnvironmentRead.store(true);
}

std::string timeNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm parts{};
#if defined(_WIN32)
  gmtime_s(&parts, &seconds);
#else
  gmtime_r(&seconds, &parts);
#endif
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(millis));
  return text;
}

}  // namespace

extern "C" {

int KelvoLog_configure(const char* destination) {
  const std::lock_guard<std::mutex> guard(gMutex);
  gEnvironmentRead.store(true);
  return configureLocked(destination);
}

void KelvoLog_close(void) {
  const std::lock_guard<std::mutex> guard(gMutex);
  closeLocked();
}

bool KelvoLog_isEnabled(void) {
  if (!gEnvironmentRead.load()) {
    const std::lock_guard<std::mutex> guard(gMutex);
    readEnvironmentLocked();
  }
  return gOut.load() != nullptr;
}

void KelvoLog_write(const char* category, const char* function, int32_t line, const char* format, va_list* arguments) {
  const std::lock_guard<std::mutex> guard(gMutex);
  readEnvironmentLocked();
  std::FILE* const out = gOut.load();
  if (out == nullptr || format == nullptr || arguments == nullptr) return;
  std::fprintf(out, "%s %s %s:%d ", timeNow().c_str(), category != nullptr ? category : "-",
               function != nullptr ? function : "-", static_cast<int>(line));
  va_list copy;
  va_copy(copy, *arguments);
  // The format is the caller's: formatting it is what this entry point is for.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::vfprintf(out, format, copy);
#pragma GCC diagnostic pop
  va_end(copy);
  // One line per message: the messages that end in a line break keep just one.
  const std::size_t length = std::strlen(format);
  if (length == 0 || format[length - 1] != '\n') std::fputc('\n', out);
  std::fflush(out);
}

}  // extern "C"
