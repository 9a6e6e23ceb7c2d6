// clang-format off
#include <windows.h>  // first: <shellapi.h> needs its types
// clang-format on
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "platform/host_process.h"

namespace Kelvo::platform {

namespace {

// UTF-16 to UTF-8; empty for text that is not valid UTF-16.
std::string narrow(const wchar_t* wide, int count) {
  if (count <= 0) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, count, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, count, text.data(), size, nullptr, nullptr);
  return text;
}

std::string narrow(const wchar_t* wide) { return narrow(wide, static_cast<int>(wcslen(wide))); }

// Whether `output` is a console; its mode is stored in `*mode`.
bool consoleMode(HANDLE output, DWORD* mode) {
  return output != INVALID_HANDLE_VALUE && output != nullptr && GetConsoleMode(output, mode) != 0;
}

}  // namespace

std::string executablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::string();
    // A result that fills the buffer has been cut: try again with more room.
    if (length < buffer.size()) return narrow(buffer.data(), static_cast<int>(length));
    buffer.resize(buffer.size() * 2);
  }
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(narrow(wide[i]));
  LocalFree(wide);
  return arguments;
}

void prepareStandardOutput() {
  // The same bytes as on every platform: "\n" stays "\n".
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!consoleMode(output, &mode)) return;
  SetConsoleOutputCP(CP_UTF8);
  // Older consoles refuse the escape sequences; they then show them as text.
  SetConsoleMode(output, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

OutputWrite writeStandardOutput(const char* data, std::size_t size) {
  const int output = _fileno(stdout);
  while (size > 0) {
    // _write takes at most an unsigned int's worth at once.
    const unsigned piece = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
    const int written = _write(output, data, piece);
    if (written < 0 && errno == EPIPE) return OutputWrite{OutputWrite::Result::readerGone, std::string()};
    if (written < 0) return OutputWrite{OutputWrite::Result::failed, std::strerror(errno)};
    if (written == 0) return OutputWrite{OutputWrite::Result::failed, "the output took no bytes"};
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return OutputWrite{};
}

bool standardOutputIsTerminal() {
  DWORD mode = 0;
  return consoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

int standardOutputColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) == 0) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

bool standardErrorIsTerminal() {
  DWORD mode = 0;
  return consoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode);
}

std::string userLocaleName() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) <= 0) return std::string();
  return narrow(name);
}

std::string readAccessProblem(const std::string& path) {
  const int count =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), nullptr, 0);
  if (count <= 0) return "the name is not valid UTF-8";
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), wide.data(), count);
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return std::string();
  }
  std::string reason = std::system_category().message(static_cast<int>(GetLastError()));
  // The system's text ends in a full stop and a line break.
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) reason.pop_back();
  return reason;
}

}  // namespace Kelvo::platform
