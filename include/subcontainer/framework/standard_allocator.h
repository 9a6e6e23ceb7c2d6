// The framework's polymorphic allocator: one process-wide object per element
// type, created on first use and destroyed when the module unloads. Strings and
// lists record the allocator that made their memory and give it back to that
// object, so a block always returns to the module that allocated it.
// Stateless; any thread may use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

#include <subcontainer/framework/boundary_abi.h>

namespace Kelvo {

// Fails an allocation that cannot be made: throws std::bad_alloc where
// exceptions are on, as a failed new does; ends the program where they are
// off, as a failed new does there.
[[noreturn]] inline void refuseAllocation() {
#if defined(__cpp_exceptions) || defined(_CPPUNWIND)
  throw std::bad_alloc();
#else
  std::abort();
#endif
}

template <typename T>
class StandardAllocator {
 public:
  StandardAllocator() = default;
  StandardAllocator(const StandardAllocator&) = delete;
  StandardAllocator& operator=(const StandardAllocator&) = delete;

  // The table's destructor slot. The allocator has no state to release.
  virtual void* destruct(std::uint32_t flags) {
    void* const address = this;
    this->StandardAllocator::~StandardAllocator();
    if ((flags & kDestructFreesMemory) != 0) ::operator delete(address);
    return address;
  }

  // Returns an uninitialised array of `count` objects; fails as
  // refuseAllocation() does when memory runs out or the byte size of `count`
  // objects overflows; never returns null. The caller gives the block back
  // through deallocate().
  virtual T* allocate(std::uint32_t count) {
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) refuseAllocation();
    return static_cast<T*>(::operator new[](static_cast<std::size_t>(count) * sizeof(T)));
  }

  // Releases a block obtained from allocate(); null is ignored.
  virtual void deallocate(T* block) { ::operator delete[](block); }

  // The process-wide instance for T (one per module). Created once even when
  // two threads ask first; never null; callers never delete it.
  static StandardAllocator* instance() noexcept {
    static StandardAllocator allocator;
    return &allocator;
  }

 protected:
  ~StandardAllocator() = default;
};

}  // namespace Kelvo
