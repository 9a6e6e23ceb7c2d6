#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "text/text_block_allocator.h"

namespace Kelvo {
namespace {

// The address space the process holds now, in bytes; 0 when unknown.
unsigned long long addressSpaceInUse() {
  std::FILE* const statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long long pages = 0;
  const int read = std::fscanf(statm, "%llu", &pages);
  std::fclose(statm);
  return read == 1 ? pages * 4096 : 0;
}

// Run in a child process of its own: the limit on its address space would
// stay with every test after it.
TEST(TextBlockAllocatorDeathTest, ThrowsBadAllocWhenTheSystemRefusesThePages) {
  if (addressSpaceInUse() == 0) GTEST_SKIP() << "the address space in use cannot be told here";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Room for small allocations, none for a page block of 256 MiB.
        rlimit limit{};
        if (getrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
        limit.rlim_cur = addressSpaceInUse() + (64ull << 20);
        if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
        try {
          TextBlockAllocator::instance()->allocate(std::uint32_t{256} << 20);
        } catch (const std::bad_alloc&) {
          std::_Exit(0);
        }
        std::_Exit(1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace Kelvo
