// Refuses one chosen allocation of this process, to drive out-of-memory paths
// in a loaded module. The test program replaces the global operator new and
// delete (every form) and interposes malloc; the module, loaded later, binds
// to them. Counted, while armed and inside a ModuleCall, are every operator
// new and the malloc calls made from the code range given to countMallocFrom
// (the module's own C allocations; the libraries it loads keep their memory).
// A HostSide scope, for the host's callbacks, stops the count: the host's own
// work is not under test. Single-threaded: arm, run and disarm on one thread.
#pragma once

#include <cstdint>

namespace Kelvo::testing::refused {

// Counts malloc calls whose return address lies in [begin, end).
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
