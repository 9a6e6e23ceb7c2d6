/*
 * Replaces every global operator new and delete so that a test can make one chosen allocation
 * fail. arm or armEverywhere sets the number to fail and resets the count. Each allocation then
 * calls refuseThis, which counts it only while armed and outside any HostSide. Unless
 * armEverywhere was used, it must also be inside a ModuleCall. refuseThis answers true when the
 * count reaches the chosen number. The throwing forms turn that answer into std::bad_alloc and the
 * nothrow forms into a null pointer. All of this state sits in file-level globals with no locking.
 */
#include "refused_allocation.h"

#include <cstddef>
#include <cstdlib>
#include <new>
#ifdef _WIN32
#include <malloc.h>
#endif

namespace Kelvo::testing::refused {
namespace {

bool gArmed = false;
bool gEverywhere = false;
std::uint64_t gFailAt = 0;
std::uint64_t gCounted = 0;
bool gRefused = false;
int gModuleDepth = 0;
int gHostDepth = 0;

void* allocate(std::size_t size) {
  if (refuseThis()) return nullptr;
  // malloc(0) may return null, which the throwing form would take for a refusal, so a zero-byte
  // request asks for one byte and new(0) still gets a distinct block.
  return std::malloc(size == 0 ? 1 : size);
}

void* allocateOrThrow(std::size_t size) {
  void* block = allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  if (refuseThis()) return nullptr;
  const auto align = static_cast<std::size_t>(alignment);
#ifdef _WIN32
  return _aligned_malloc(size == 0 ? 1 : size, align);
#else
  void* block = nullptr;
  // posix_memalign needs an alignment that is a power of two and a multiple of sizeof(void*), so
  // smaller alignments are raised to sizeof(void*). Its nonzero error return becomes null, which
  // the throwing form reports as bad_alloc.
  if (posix_memalign(&block, align < sizeof(void*) ? sizeof(void*) : align, size == 0 ? 1 : size) != 0) return nullptr;
  return block;
#endif
}

// Windows frees an aligned block with its own call.
void freeAligned(void* block) {
#ifdef _WIN32
  _aligned_free(block);
#else
  std::free(block);
#endif
}

void* allocateAlignedOrThrow(std::size_t size, std::align_val_t alignment) {
  void* block = allocateAligned(size, alignment);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

bool refuseThis() {
  // HostSide wins over both modes: inside any HostSide nothing is counted, even after
  // armEverywhere.
  if (!gArmed || (!gEverywhere && gModuleDepth == 0) || gHostDepth > 0) return false;
  ++gCounted;
  // Example: arm(3) lets the first two counted allocations through, refuses the third, and grants
  // the fourth onward because the count has moved past 3. arm(0) never matches, since the first
  // count is 1.
  if (gCounted != gFailAt) return false;
  gRefused = true;
  return true;
}

void arm(std::uint64_t failAt) {
  gFailAt = failAt;
  // The count and the flag are reset before gArmed is set, so totals from an earlier run never
  // leak into this one.
  gCounted = 0;
  gRefused = false;
  gArmed = true;
}

void armEverywhere(std::uint64_t failAt) {
  arm(failAt);
  gEverywhere = true;
}

// Only the armed flag drops, so counted() and refused() can still be read after the run.
void disarm() { gArmed = false; }

std::uint64_t counted() { return gCounted; }

bool refused() { return gRefused; }

// Depth counters rather than flags let scopes nest; counting resumes only when the outermost
// HostSide ends.
ModuleCall::ModuleCall() { ++gModuleDepth; }

ModuleCall::~ModuleCall() { --gModuleDepth; }

HostSide::HostSide() { ++gHostDepth; }

HostSide::~HostSide() { --gHostDepth; }

}  // namespace Kelvo::testing::refused

namespace refused = Kelvo::testing::refused;

// The throwing array and scalar forms share one path, so both are counted and refused alike.
void* operator new(std::size_t size) { return refused::allocateOrThrow(size); }
void* operator new[](std::size_t size) { return refused::allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return refused::allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return refused::allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return refused::allocateAlignedOrThrow(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return refused::allocateAlignedOrThrow(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return refused::allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return refused::allocateAligned(size, alignment);
}

// Unaligned blocks come from std::malloc, so std::free releases them. The aligned forms below go
// through freeAligned, because on Windows _aligned_malloc blocks must not reach free.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { refused::freeAligned(block); }
void operator delete[](void* block, std::align_val_t) noexcept { refused::freeAligned(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { refused::freeAligned(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { refused::freeAligned(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { refused::freeAligned(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { refused::freeAligned(block); }
