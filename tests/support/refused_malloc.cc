// The malloc interposer of refused_allocation.h: refuses the chosen
// allocation when it is a malloc call made from the module's code range.
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>

#include "refused_allocation.h"

namespace Kelvo::testing::refused {
namespace {

using MallocFn = void* (*)(std::size_t);

std::uintptr_t gMallocBegin = 0;
std::uintptr_t gMallocEnd = 0;
MallocFn gNextMalloc = nullptr;

// The malloc this program's interposer stands in front of: the C library's,
// or the address sanitizer's when it is a library of its own.
void* nextMalloc(std::size_t size) {
  if (gNextMalloc == nullptr) gNextMalloc = reinterpret_cast<MallocFn>(dlsym(RTLD_NEXT, "malloc"));
  return gNextMalloc(size);
}

bool fromCountedRange(std::uintptr_t caller) { return caller >= gMallocBegin && caller < gMallocEnd; }

}  // namespace

void countMallocFrom(std::uintptr_t begin, std::uintptr_t end) {
  gMallocBegin = begin;
  gMallocEnd = end;
}

}  // namespace Kelvo::testing::refused

extern "C" void* malloc(std::size_t size) {
  namespace refused = Kelvo::testing::refused;
  const auto caller = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  if (refused::fromCountedRange(caller) && refused::refuseThis()) return nullptr;
  return refused::nextMalloc(size);
}
