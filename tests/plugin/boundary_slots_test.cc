// The position of every operation in the tables the host calls by position.
// A host counts slots from the operation orders of the interfaces; an
// operation that moves, or a slot that appears or disappears, breaks every
// operation after it. The positions are read from the compiler's own member
// pointers, so this checks the tables the module is built with.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "container/container_interface.h"
#include "container/stream_interface.h"
#include "framework/media_buffer.h"
#include "framework/properties.h"
#include "framework/setting.h"
#include "framework/standard_allocator.h"
#include "plugin/host_interfaces.h"
#include "plugin/plugin.h"

namespace Kelvo {
namespace {

// The slot a virtual member pointer names. Both the module's compilers lay
// such a pointer out as one plus the slot's byte offset in the table, then
// the this-adjustment.
template <typename Member>
std::ptrdiff_t slotOf(Member member) {
  // The static_assert rejects any member pointer not made of exactly two words, so the copy below
  // never reads past `member`.
  static_assert(sizeof(Member) == 2 * sizeof(std::ptrdiff_t));
  // The raw words are copied out rather than cast, because a member pointer cannot be converted to
  // integers.
  std::ptrdiff_t words[2];
  std::memcpy(words, &member, sizeof words);
  // A function pointer is aligned, so its first word is even; only a virtual member's word has the
  // low bit set. A -1 here never equals an expected slot, so that row fails.
  if ((words[0] & 1) == 0) return -1;  // not a virtual operation
  // Dropping the one leaves the byte offset, and dividing by the pointer size gives the slot. For
  // example, slot 2 with 8-byte pointers is stored as 17, and (17 - 1) / 8 = 2.
  return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// One row of a table: the slot read from the compiled member pointer beside the position a host
// counts for it. `operation` is only the label printed when they differ.
struct Slot {
  const char* operation;
  std::ptrdiff_t found;
  std::ptrdiff_t expected;
};

// EXPECT_EQ rather than ASSERT_EQ, so every row is checked and each moved operation is reported by
// name, not just the first one.
void expectSlots(const std::vector<Slot>& table) {
  for (const Slot& slot : table) EXPECT_EQ(slot.found, slot.expected) << slot.operation;
}

// The first rows of every plug-in's table: the reference counting and queryInterface come before
// any interface-specific operation.
TEST(BoundarySlots, Plugin) {
  expectSlots({
      {"destruct", slotOf(&Plugin::destruct), 0},
      {"addReference", slotOf(&Plugin::addReference), 1},
      {"releaseReference", slotOf(&Plugin::releaseReference), 2},
      {"getReferenceCount", slotOf(&Plugin::getReferenceCount), 3},
      {"getReservedValue", slotOf(&Plugin::getReservedValue), 4},
      {"getHost", slotOf(&Plugin::getHost), 5},
      {"queryInterface", slotOf(&Plugin::queryInterface), 6},
  });
}

// Labels name the operation as the host knows it, while several members differ, such as getUrlInto
// and getMimeTypeInto. The reserved slot 9 is listed so that removing it fails here instead of
// shifting slots 10 to 18 unnoticed.
TEST(BoundarySlots, ContainerInterface) {
  using C = ContainerInterface;
  expectSlots({
      {"destruct", slotOf(&C::destruct), 0},
      {"attach", slotOf(&C::attach), 1},
      {"probe", slotOf(&C::probe), 2},
      {"parserHookA", slotOf(&C::parserHookA), 3},
      {"parserHookB", slotOf(&C::parserHookB), 4},
      {"open", slotOf(&C::open), 5},
      {"getUrl", slotOf(&C::getUrlInto), 6},
      {"getContainerId", slotOf(&C::getContainerId), 7},
      {"getValuePair", slotOf(&C::getValuePair), 8},
      {"containerReserved", slotOf(&C::containerReserved), 9},
      {"getPresentations", slotOf(&C::getPresentationsInto), 10},
      {"getPresentationName", slotOf(&C::getPresentationNameInto), 11},
      {"activatePresentation", slotOf(&C::activatePresentation), 12},
      {"closeStreams", slotOf(&C::closeStreams), 13},
      {"getSourceSize", slotOf(&C::getSourceSize), 14},
      {"lookupMimeType", slotOf(&C::lookupMimeType), 15},
      {"getMimeTypeCount", slotOf(&C::getMimeTypeCount), 16},
      {"getMimeType", slotOf(&C::getMimeTypeInto), 17},
      {"getMimeTypePriority", slotOf(&C::getMimeTypePriority), 18},
  });
}

// Two reserved slots, 1 and 13, hold their places, so readStream stays at 14 and every later
// operation keeps its position.
TEST(BoundarySlots, StreamInterface) {
  using S = StreamInterface;
  expectSlots({
      {"destruct", slotOf(&S::destruct), 0},
      {"reservedA", slotOf(&S::reservedA), 1},
      {"getValuePair", slotOf(&S::getValuePair), 2},
      {"getStreamInfo", slotOf(&S::getStreamInfo), 3},
      {"getStreamFormat", slotOf(&S::getStreamFormat), 4},
      {"getProperties", slotOf(&S::getProperties), 5},
      {"getStreamType", slotOf(&S::getStreamType), 6},
      {"getStreamTag", slotOf(&S::getStreamTag), 7},
      {"getLinkedStreams", slotOf(&S::getLinkedStreamsInto), 8},
      {"setClock", slotOf(&S::setClock), 9},
      {"resetPosition", slotOf(&S::resetPosition), 10},
      {"findNextTime", slotOf(&S::findNextTime), 11},
      {"seekStream", slotOf(&S::seekStream), 12},
      {"reservedB", slotOf(&S::reservedB), 13},
      {"readStream", slotOf(&S::readStream), 14},
      {"getCurrentTime", slotOf(&S::getCurrentTime), 15},
      {"getStateFlag", slotOf(&S::getStateFlag), 16},
      {"setRate", slotOf(&S::setRate), 17},
      {"getRate", slotOf(&S::getRate), 18},
      {"setValueA", slotOf(&S::setValueA), 19},
      {"getValueA", slotOf(&S::getValueA), 20},
      {"setValueB", slotOf(&S::setValueB), 21},
      {"getValueB", slotOf(&S::getValueB), 22},
      {"queryContainerOption", slotOf(&S::queryContainerOption), 23},
  });
}

// Only the chunk's destruct and dispose are checked against slots 0 and 2. If MediaChunk added a
// virtual member before them, these rows would fail.
TEST(BoundarySlots, MediaBufferAndChunk) {
  // A chunk keeps the buffer's table: a host holding either pointer calls the same slots.
  expectSlots({
      {"destruct", slotOf(&MediaBuffer::destruct), 0},
      {"setBuffer", slotOf(&MediaBuffer::setBuffer), 1},
      {"dispose", slotOf(&MediaBuffer::dispose), 2},
      {"lockData", slotOf(&MediaBuffer::lockData), 3},
      {"unlockData", slotOf(&MediaBuffer::unlockData), 4},
      {"lock", slotOf(&MediaBuffer::lock), 5},
      {"unlock", slotOf(&MediaBuffer::unlock), 6},
      {"chunk destruct", slotOf(&MediaChunk::destruct), 0},
      {"chunk dispose", slotOf(&MediaChunk::dispose), 2},
  });
}

// Several small tables in one test. Rect is read through two instantiations, int32_t for width and
// double for height, so both share the layout. The host-side objects PluginHost, ContainerOwner,
// MediaClock and FormatList are expected to start their operations at slot 0, so any virtual
// member added ahead of them moves every call the module makes.
TEST(BoundarySlots, AllocatorsRecordsAndHostObjects) {
  expectSlots({
      {"IBufferAllocator::destruct", slotOf(&IBufferAllocator::destruct), 0},
      {"IBufferAllocator::accepts", slotOf(&IBufferAllocator::accepts), 1},
      {"IBufferAllocator::setOption", slotOf(&IBufferAllocator::setOption), 2},
      {"IBufferAllocator::acquire", slotOf(&IBufferAllocator::acquire), 3},
      {"IBufferAllocator::releaseBuffer", slotOf(&IBufferAllocator::releaseBuffer), 4},
      {"StandardAllocator::destruct", slotOf(&StandardAllocator<char>::destruct), 0},
      {"StandardAllocator::allocate", slotOf(&StandardAllocator<char>::allocate), 1},
      {"StandardAllocator::deallocate", slotOf(&StandardAllocator<char>::deallocate), 2},
      {"Rect::destruct", slotOf(&Rect<std::int32_t>::destruct), 0},
      {"Rect::width", slotOf(&Rect<std::int32_t>::width), 1},
      {"Rect::height", slotOf(&Rect<double>::height), 2},
      {"Properties::destruct", slotOf(&Properties::destruct), 0},
      {"Setting::destruct", slotOf(&Setting::destruct), 0},
      {"PluginHost::isFormatSupported", slotOf(&PluginHost::isFormatSupported), 0},
      {"PluginHost::pluginDestroying", slotOf(&PluginHost::pluginDestroying), 1},
      {"PluginHost::pluginDestroyed", slotOf(&PluginHost::pluginDestroyed), 2},
      {"ContainerOwner::newIdentifier", slotOf(&ContainerOwner::newIdentifier), 0},
      {"ContainerOwner::getPreferredLanguage", slotOf(&ContainerOwner::getPreferredLanguageInto), 1},
      {"ContainerOwner::getSetting", slotOf(&ContainerOwner::getSetting), 2},
      {"ContainerOwner::streamAdded", slotOf(&ContainerOwner::streamAdded), 3},
      {"ContainerOwner::streamRemoved", slotOf(&ContainerOwner::streamRemoved), 4},
      {"ContainerOwner::selectStream", slotOf(&ContainerOwner::selectStream), 5},
      {"MediaClock::getMediaTime", slotOf(&MediaClock::getMediaTime), 0},
      {"FormatList::append", slotOf(&FormatList::append), 0},
  });
}

}  // namespace
}  // namespace Kelvo
