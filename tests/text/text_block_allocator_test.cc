/*
 * Tests the process-wide TextBlockAllocator on sizes around kPageBlockBytes, checking that each
 * block is max-aligned and fully usable with every block alive at once, and that a String built on
 * it copies its text, writes a terminator after it and lets clear() null the chars.
 */
#include "text/text_block_allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <subcontainer/framework/portable_string.h>

namespace Kelvo {
namespace {

// The cases sit around this value: one byte below it, exactly at it, and five times it plus three.
constexpr std::uint32_t kPages = TextBlockAllocator::kPageBlockBytes;

TEST(TextBlockAllocator, GivesAlignedBlocksOfTheSizeAskedFromTheHeapOrFromPages) {
  struct Case {
    const char* name;
    std::uint32_t count;
  };
  const Case cases[] = {
      {"Empty", 0},
      {"OneByte", 1},
      {"LargestHeapBlock", kPages - 1},
      {"SmallestPageBlock", kPages},
      {"LargePageBlock", kPages * 5 + 3},
  };
  TextBlockAllocator* const allocator = TextBlockAllocator::instance();
  // instance() must give back the same pointer on every call.
  ASSERT_EQ(allocator, TextBlockAllocator::instance());
  // All blocks are alive together, each filled with its own byte, so that a
  // block shorter than asked for or two that overlap change what is read back.
  std::vector<unsigned char*> blocks;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    unsigned char* const block = allocator->allocate(row.count);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
    blocks.push_back(block);
    // Each block is filled with its 1-based position, so the third block holds 3s; the zero-byte
    // block gets nothing written.
    std::memset(block, static_cast<int>(blocks.size()), row.count);
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    // i + 1 is the same fill value, because blocks.size() was i + 1 right after block i was
    // pushed.
    const std::vector<unsigned char> expected(cases[i].count, static_cast<unsigned char>(i + 1));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), blocks[i]));
    allocator->deallocate(blocks[i]);
  }
  allocator->deallocate(nullptr);  // ignored
}

TEST(TextBlockAllocator, AStringOnItKeepsItsCopyAndTerminatorInAPageBlock) {
  // One byte more than kPages, so the copy plus its terminator is larger than kPageBlockBytes.
  const std::vector<unsigned char> text(kPages + 1, 'x');
  String<unsigned char> string(text.data(), static_cast<std::uint32_t>(text.size()), TextBlockAllocator::instance());
  ASSERT_EQ(string.length, text.size());
  EXPECT_EQ(string.allocator, TextBlockAllocator::instance());
  EXPECT_EQ(std::memcmp(string.chars, text.data(), text.size()), 0);
  // The terminator sits at chars[length], so the block holds length + 1 bytes.
  EXPECT_EQ(string.chars[string.length], 0);
  string.clear();
  EXPECT_EQ(string.chars, nullptr);
}

}  // namespace
}  // namespace Kelvo
