// The position of every operation in the tables the host calls by position.
// A host counts slots from the operation orders of the interfaces; an
// operation that moves, or a slot that appears or disappears, breaks every
// operation after it. The positions are read from the compiler's own member
// pointers, so this checks the tables the module is built with.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include <subcontainer/container/container_interface.h>
#include <subcontainer/container/stream_interface.h>
#include <subcontainer/framework/media_buffer.h>
#include <subcontainer/framework/properties.h>
#include <subcontainer/framework/setting.h>
#include <subcontainer/framework/standard_allocator.h>
#include <subcontainer/plugin/host_interfaces.h>
#include <subcontainer/plugin/plugin.h>

namespace Kelvo {
namespace {

// The slot a virtual member pointer names. Both the module's compilers lay
// such a pointer out as one plus the slot's byte offset in the table, then
// the this-adjustment.
template <typename Member>
std::ptrdiff_t slotOf(Member member) {
  static_assert(sizeof(Member) == 2 * sizeof(std::ptrdiff_t));
  std::ptrdiff_t words[2];
  std::memcpy(words, &member, sizeof words);
  if ((words[0] & 1) == 0) return -1;  // not a virtual operation
  return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

struct Slot {
  const char* operation;
  std::ptrdiff_t found;
  std::ptrdiff_t expected;
};

void expectSlots(const std::vector<Slot>& table) {
  for (const Slot& slot : table) EXPECT_EQ(slot.found, slot.expected) << slot.operation;
}

// The module's classes under the names the tables have in the list.
namespace table {
using Kelvo::ContainerInterface;
using Kelvo::ContainerOwner;
using Kelvo::FormatList;
using Kelvo::IBufferAllocator;
using Kelvo::MediaBuffer;
using Kelvo::MediaClock;
using Kelvo::Plugin;
using Kelvo::PluginHost;
using Kelvo::Properties;
using Kelvo::Setting;
using Kelvo::StreamInterface;
using Rect = Kelvo::Rect<std::int32_t>;
using StandardAllocator = Kelvo::StandardAllocator<char>;
}  // namespace table

TEST(BoundarySlots, EveryOperationSitsWhereTheOperationOrderPutsIt) {
  expectSlots({
#define SUB_SLOT(table_, operation, member, slot) {#table_ "::" #operation, slotOf(&table::table_::member), slot},
#include "boundary_slots.inc"
#undef SUB_SLOT
  });
}

TEST(BoundarySlots, AChunkKeepsTheBuffersTable) {
  // A host holding a chunk pointer calls the same slots as through a buffer.
  expectSlots({
      {"destruct", slotOf(&MediaChunk::destruct), 0},
      {"dispose", slotOf(&MediaChunk::dispose), 2},
      {"lockData", slotOf(&MediaChunk::lockData), 3},
      {"unlockData", slotOf(&MediaChunk::unlockData), 4},
  });
}

}  // namespace
}  // namespace Kelvo
