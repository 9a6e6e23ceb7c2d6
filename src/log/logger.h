// The process-wide logger. Statements go to an optional logging library bound
// at run time on first use; when it is missing or lacks an entry point every
// statement is a no-op for the rest of the process. The logger formats
// nothing: the library decides whether and how a message is written.
// Any thread may log; the logger takes no lock of its own.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "platform/dynamic_library.h"
#include <subcontainer/kelvo_logging.h>

namespace Kelvo {

// The binding to the logging library's four entry points. Their types come
// from the library's own declarations; the plug-in looks them up at run time
// and never links the library.
class LoggerImpl {
 public:
  using ConfigureFn = decltype(&KelvoLog_configure);
  using CloseFn = decltype(&KelvoLog_close);
  using IsEnabledFn = decltype(&KelvoLog_isEnabled);
  using WriteFn = decltype(&KelvoLog_write);

  LoggerImpl() = default;
  LoggerImpl(const LoggerImpl&) = delete;
  LoggerImpl& operator=(const LoggerImpl&) = delete;
  virtual ~LoggerImpl();

  // Loads the logging library and looks up all four entry points; on any
  // failure unloads it, leaves every field null and returns false.
  bool load();
  // The same over other file names: the seam for the unusable cases. The
  // library is the file `fileName` names, or, when that cannot be loaded,
  // the one `otherFileName` names (none when null or empty).
  bool load(const char* fileName, const char* otherFileName = nullptr);

  platform::DynamicLibrary library;
  ConfigureFn configureFn = nullptr;
  CloseFn closeFn = nullptr;
  IsEnabledFn isEnabledFn = nullptr;
  WriteFn writeFn = nullptr;
};

class Logger {
 public:
  // Binds the library called `fileName` (or `otherFileName`, as
  // LoggerImpl::load does); impl stays null when it cannot.
  explicit Logger(const char* fileName, const char* otherFileName = nullptr);
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;
  // Closes the library through its entry point and unloads it; the
  // process-wide logger is never destroyed.
  virtual ~Logger();

  // The process-wide logger, created by the first call (once, even when two
  // threads call first together); never null.
  static Logger* instance();

  // Hands one message to the library when it is bound and enabled: the
  // category, the logging function's qualified name, a line number, a
  // printf-style format and its values. A message the library cannot write
  // for want of memory is lost; the caller's work goes on.
  void log(const char* category, const char* function, std::int32_t line, const char* format, ...);

  // The enabled test of one statement, for a statement whose values take
  // work to make: when it answers true, make them and issue the statement
  // with write(), which hands it to the library without asking again.
  bool enabled() const;
  // Like log(), a message that cannot be written for want of memory is lost.
  // Requires: enabled() has just answered true for this statement.
  void write(const char* category, const char* function, std::int32_t line, const char* format, ...);

  // The binding when the library is bound, else null; it lives in the logger.
  LoggerImpl* impl = nullptr;

 private:
  void writeArguments(const char* category, const char* function, std::int32_t line, const char* format,
                      va_list* arguments);

  LoggerImpl binding;
};

// The logging library's file name on this platform: outside Windows, the
// name that carries its version (its SONAME). When that cannot be loaded, the
// plain name, where a host may ship a library of its own ("" on Windows,
// whose one name has no version).
extern const char* const kLoggingLibraryFile;
extern const char* const kLoggingLibraryPlainFile;

}  // namespace Kelvo
