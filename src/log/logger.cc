#include "log/logger.h"

#include <cstdarg>
#include <exception>
#include <utility>

#include "base/never_destroyed.h"

namespace Kelvo {

// SUB_LOGGING_FILE and SUB_LOGGING_PLAIN_FILE come from the build, which
// names the library so.
const char* const kLoggingLibraryFile = SUB_LOGGING_FILE;
const char* const kLoggingLibraryPlainFile = SUB_LOGGING_PLAIN_FILE;

LoggerImpl::~LoggerImpl() {
  writeFn = nullptr;
  isEnabledFn = nullptr;
  configureFn = nullptr;
  library.unload();
}

bool LoggerImpl::load() { return load(kLoggingLibraryFile, kLoggingLibraryPlainFile); }

bool LoggerImpl::load(const char* fileName, const char* otherFileName) {
  platform::DynamicLibrary loaded = platform::DynamicLibrary::load(fileName);
  if (!loaded.loaded() && otherFileName != nullptr && *otherFileName != '\0') {
    loaded = platform::DynamicLibrary::load(otherFileName);
  }
  if (!loaded.loaded()) return false;
  auto* configure = loaded.findAs<ConfigureFn>("KelvoLog_configure");
  auto* close = loaded.findAs<CloseFn>("KelvoLog_close");
  auto* isEnabled = loaded.findAs<IsEnabledFn>("KelvoLog_isEnabled");
  auto* write = loaded.findAs<WriteFn>("KelvoLog_write");
  // Any missing entry point makes the binding unusable as a whole; unlike the
  // ICU bindings, the library is then unloaded too (when `loaded` goes out of
  // scope), so logging holds nothing for the rest of the process.
  if (!platform::allFound(configure, close, isEnabled, write)) return false;
  library = std::move(loaded);
  configureFn = configure;
  closeFn = close;
  isEnabledFn = isEnabled;
  writeFn = write;
  return true;
}

Logger::Logger(const char* fileName, const char* otherFileName) {
  if (binding.load(fileName, otherFileName)) impl = &binding;
}

Logger::~Logger() {
  if (impl != nullptr) {
    impl->closeFn();
    impl = nullptr;
  }
}

Logger* Logger::instance() {
  // Never destroyed: the library stays loaded for the rest of the process,
  // even once the plug-in has unloaded, and the logger leaves nothing on the heap.
  static NeverDestroyed<Logger> logger(kLoggingLibraryFile, kLoggingLibraryPlainFile);
  return logger.get();
}

void Logger::log(const char* category, const char* function, std::int32_t line, const char* format, ...) {
  if (!enabled()) return;
  va_list arguments;
  va_start(arguments, format);
  writeArguments(category, function, line, format, &arguments);
  va_end(arguments);
}

bool Logger::enabled() const { return impl != nullptr && impl->isEnabledFn(); }

void Logger::write(const char* category, const char* function, std::int32_t line, const char* format, ...) {
  if (impl == nullptr) return;
  va_list arguments;
  va_start(arguments, format);
  writeArguments(category, function, line, format, &arguments);
  va_end(arguments);
}

void Logger::writeArguments(const char* category, const char* function, std::int32_t line, const char* format,
                            va_list* arguments) {
  try {
    impl->writeFn(category, function, line, format, arguments);
  } catch (const std::exception&) {
    // Out of memory inside the library: diagnostics never fail an operation.
  }
}

}  // namespace Kelvo
