#include "text/text_block_allocator.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <new>

#include "base/boundary_operation.h"
#include "platform/page_memory.h"
#include <subcontainer/framework/boundary_abi.h>

namespace Kelvo {

namespace {

// Each block starts with a prefix that records how it was made: the size of
// its pages, or 0 for a heap block. Its length keeps the block as aligned as
// the heap's.
constexpr std::size_t kPrefixBytes = alignof(std::max_align_t);
static_assert(kPrefixBytes >= sizeof(std::size_t));

}  // namespace

void* TextBlockAllocator::destruct(std::uint32_t flags) { return SUB_DESTRUCT_THIS(flags); }

unsigned char* TextBlockAllocator::allocate(std::uint32_t count) {
  // Only a 32-bit size can fall short of a block of 4 GiB and its prefix.
  if (std::uint64_t{count} + kPrefixBytes > std::numeric_limits<std::size_t>::max()) throw std::bad_alloc();
  const std::size_t size = kPrefixBytes + count;
  std::size_t pages = 0;
  void* start = nullptr;
  if (count >= kPageBlockBytes) {
    start = platform::reservePages(size);
    if (start == nullptr) throw std::bad_alloc();
    pages = size;
  } else {
    start = ::operator new(size);
  }
  std::memcpy(start, &pages, sizeof pages);
  return static_cast<unsigned char*>(start) + kPrefixBytes;
}

void TextBlockAllocator::deallocate(unsigned char* block) {
  if (block == nullptr) return;
  unsigned char* const start = block - kPrefixBytes;
  std::size_t pages = 0;
  std::memcpy(&pages, start, sizeof pages);
  if (pages != 0) {
    platform::releasePages(start, pages);
  } else {
    ::operator delete(start);
  }
}

TextBlockAllocator* TextBlockAllocator::instance() {
  static TextBlockAllocator allocator;
  return &allocator;
}

}  // namespace Kelvo
