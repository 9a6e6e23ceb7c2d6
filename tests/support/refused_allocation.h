// Refuses one chosen allocation of this process, to drive out-of-memory paths
// in a loaded module. The program replaces the global operator new and
// delete, every form (refused_allocation.cc), and may interpose malloc too
// (refused_malloc.cc); the module, loaded later, binds to them. Counted, while
// armed and inside a ModuleCall, are every operator new and, with the
// interposer, the malloc calls made from the code range given to
// countMallocFrom (the module's own C allocations; the libraries it loads keep
// their memory). A HostSide scope, for the host's callbacks, stops the count:
// the host's own work is not under test. Single-threaded: arm, run and disarm
// on one thread. The interposer calls the malloc that the dynamic linker finds
// after the program's, so a program whose sanitizer run-time is linked in
// statically (clang's) links only the operators.
#pragma once

#include <cstdint>

namespace Kelvo::testing::refused {

// Counts malloc calls whose return address lies in [begin, end)
// (refused_malloc.cc).
void countMallocFrom(std::uintptr_t begin, std::uintptr_t end);

// Starts counting; the allocation numbered `failAt` (from 1) is refused and
// every later one granted. 0 refuses none.
void arm(std::uint64_t failAt);
// As arm(), counting every operator new of the process, ModuleCall or not.
void armEverywhere(std::uint64_t failAt);
void disarm();

// Allocations counted since arm().
std::uint64_t counted();

// Whether the chosen allocation has been refused.
bool refused();

// Counts one allocation of the module's; true when it is the one to refuse.
bool refuseThis();

// The host calls into the module while one of these lives.
class ModuleCall {
 public:
  ModuleCall();
  ~ModuleCall();
  ModuleCall(const ModuleCall&) = delete;
  ModuleCall& operator=(const ModuleCall&) = delete;
};

// The module calls back into the host while one of these lives.
class HostSide {
 public:
  HostSide();
  ~HostSide();
  HostSide(const HostSide&) = delete;
  HostSide& operator=(const HostSide&) = delete;
};

}  // namespace Kelvo::testing::refused
