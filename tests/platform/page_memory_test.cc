#include "platform/page_memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace Kelvo::platform {
namespace {

constexpr std::size_t kPage = 4096;

TEST(PageMemory, GivesZeroFilledPageAlignedBlocksThatDoNotOverlap) {
  struct Case {
    const char* name;
    std::size_t size;
  };
  const Case cases[] = {
      {"OneByte", 1},
      {"JustUnderAPage", kPage - 1},
      {"OnePage", kPage},
      {"JustOverAPage", kPage + 1},
      {"JustUnderALargePage", (std::size_t{2} << 20) - 1},
      {"OneLargePage", std::size_t{2} << 20},
      {"SeveralLargePagesAndABit", (std::size_t{5} << 20) + 3},
  };
  // All blocks are alive together, each filled with its own byte, so that a
  // block shorter than asked for or two that overlap change what is read back.
  std::vector<unsigned char*> blocks;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    auto* const block = static_cast<unsigned char*>(reservePages(row.size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kPage, 0u);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[row.size - 1], 0);
    blocks.push_back(block);
    std::memset(block, static_cast<int>(blocks.size()), row.size);
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::vector<unsigned char> expected(cases[i].size, static_cast<unsigned char>(i + 1));
    EXPECT_EQ(std::memcmp(blocks[i], expected.data(), expected.size()), 0);
    releasePages(blocks[i], cases[i].size);
  }
}

TEST(PageMemory, RefusesWhatNoAddressSpaceHoldsAndIgnoresANullRelease) {
  EXPECT_EQ(reservePages(std::numeric_limits<std::size_t>::max() - 0xFFFF), nullptr);
  releasePages(nullptr, kPage);  // nothing to give back: must not fault
}

}  // namespace
}  // namespace Kelvo::platform
