// The guard value and the failure handler that the compiler's stack-protected
// functions use, for the Windows builds. The compiler's own pair (libssp)
// draws its guard from ADVAPI32, which would then join every import table;
// this one mixes the process's changing values, as the platform's compilers
// do for their own guard. This file is compiled without the protector.
#include <windows.h>

#include <cstdint>

extern "C" {

// Compared by every protected function on its return. The value given here
// serves until chooseStackGuard replaces it, which happens before any
// protected function is entered.
std::uintptr_t __stack_chk_guard = 0x2B992DDFu;

// Called by a protected function that found its copy of the guard
// overwritten: the stack is corrupt, so nothing more runs in this process.
[[noreturn]] void __stack_chk_fail() {
  ::TerminateProcess(::GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
  __builtin_trap();
}

}  // extern "C"

namespace {

void chooseStackGuard() {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  LARGE_INTEGER counter{};
  ::QueryPerformanceCounter(&counter);
  std::uint64_t mixed = (std::uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime) ^
                        static_cast<std::uint64_t>(counter.QuadPart) ^
                        (std::uint64_t{::GetCurrentProcessId()} << 32 | ::GetCurrentThreadId()) ^ ::GetTickCount() ^
                        reinterpret_cast<std::uintptr_t>(&now);
  mixed ^= mixed >> 32;
  const auto guard = static_cast<std::uintptr_t>(mixed);
  if (guard != 0) __stack_chk_guard = guard;
}

// The run-time library's table of start-up functions, which it runs before
// main, or while a library is loaded before its own constructors: no
// protected function of the program or library is running yet.
[[gnu::section(".CRT$XCU"), gnu::used]] void (*const kChooseStackGuard)() = chooseStackGuard;

}  // namespace
