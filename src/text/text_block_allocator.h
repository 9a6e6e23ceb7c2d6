// TextBlockAllocator: the allocator of a whole file's text, which is read
// into one block, decoded and split in place, held while the file is open and
// freed whole. A large block comes straight from the system's pages
// (platform/page_memory.h), a small one from the heap. One process-wide
// instance, created on first use; any thread may use it.
#pragma once

#include <cstddef>
#include <cstdint>

#include <subcontainer/framework/standard_allocator.h>

namespace Kelvo {

class TextBlockAllocator final : public StandardAllocator<unsigned char> {
 public:
  // Blocks of at least this many bytes come from the system's pages. Why: a
  // 100 MB file's block then costs a few hundred page faults instead of about
  // 25,000, and open_bench BM_Open/1000000 took 145 ms CPU against 184 ms
  // from the heap (medians, a 2-core machine at load 9.7).
  static constexpr std::uint32_t kPageBlockBytes = std::uint32_t{1} << 20;

  // The table's destructor slot. The allocator has no state to release.
  void* destruct(std::uint32_t flags) override;

  // Returns an uninitialised block of `count` bytes. Throws std::bad_alloc
  // when the system refuses it; never returns null. The caller gives the
  // block back through deallocate().
  unsigned char* allocate(std::uint32_t count) override;

  // Releases a block obtained from allocate(); null is ignored.
  void deallocate(unsigned char* block) override;

  // The process-wide instance. Created once even when two threads ask first;
  // never null; callers never delete it.
  static TextBlockAllocator* instance();
};

}  // namespace Kelvo
