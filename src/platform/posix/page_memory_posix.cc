#include <sys/mman.h>
#include <unistd.h>

#include <cassert>
#include <cstdint>
#include <limits>

#include "platform/page_memory.h"

namespace Kelvo::platform {

namespace {

// The large page size that anonymous memory may use (transparent huge pages
// on Linux). A block at least this large is placed on such a boundary, so
// that all of it can use them.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

std::size_t pageSize() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

std::size_t roundUp(std::size_t size, std::size_t unit) { return (size + unit - 1) / unit * unit; }

}  // namespace

void* reservePages(std::size_t size) {
  assert(size > 0);
  if (size > std::numeric_limits<std::size_t>::max() / 2) return nullptr;
  const std::size_t length = roundUp(size, pageSize());
  const bool large = length >= kLargePage;
  // A large block is mapped a large page longer, then trimmed to a boundary.
  const std::size_t mapped = large ? length + kLargePage : length;
  void* const start = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) return nullptr;
  if (!large) return start;
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t aligned = roundUp(address, kLargePage);
  if (aligned != address) ::munmap(start, aligned - address);
  const std::size_t tail = mapped - (aligned - address) - length;
  if (tail != 0) ::munmap(reinterpret_cast<void*>(aligned + length), tail);
  auto* const block = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
  // Only advice: a system without large pages ignores it or refuses it.
  ::madvise(block, length, MADV_HUGEPAGE);
#endif
  return block;
}

void releasePages(void* block, std::size_t size) {
  if (block == nullptr) return;
  ::munmap(block, roundUp(size, pageSize()));
}

}  // namespace Kelvo::platform
