/*
 * Tests media chunks and the buffer allocator: chunk defaults, disposal back to a chunk's own
 * allocator, and recursive locking across threads. Further tests cover a release waiting for a
 * reader, ownership of the given block, the IBufferAllocator defaults and rectangle arithmetic.
 * Each threaded test holds a lock, gives another thread 50 ms to run, and checks that this thread
 * has not yet got past the held lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/boundary_operation.h"
#include "base/media_buffer_allocator.h"
#include "base/module_chunk.h"
#include <subcontainer/framework/media_buffer.h>
#include <subcontainer/framework/properties.h>

namespace Kelvo {
namespace {

using namespace std::chrono_literals;

// The array is zero-filled; each test hands it to a chunk and never frees it itself.
std::uint8_t* block(std::uint32_t size) { return new std::uint8_t[size](); }

// Records the buffers handed back to it, then frees them the real way.
class RecordingAllocator final : public IBufferAllocator {
 public:
  void* destruct(std::uint32_t flags) override { return SUB_DESTRUCT_THIS(flags); }
  // Forwards to the real allocator, so the defaults under test stay those of MediaBufferAllocator.
  bool accepts(StringValue<unsigned char> value) override { return real.accepts(value); }
  void setOption(std::int32_t value) override { option = value; }
  MediaBuffer* acquire(std::uint32_t, std::uint32_t, std::uint32_t) override { return nullptr; }
  // The pointer is recorded before the real release, so the test only compares it and never
  // dereferences it.
  void releaseBuffer(MediaBuffer* buffer) override {
    released.push_back(buffer);
    real.releaseBuffer(buffer);
  }
  std::vector<MediaBuffer*> released;
  MediaBufferAllocator real;
};

TEST(MediaChunk, StartsEmptyWithDefaultProperties) {
  MediaBufferAllocator allocator;
  MediaChunk* chunk = allocator.createChunk(block(5), 5);
  EXPECT_EQ(chunk->bufferSize, 5u);
  EXPECT_EQ(chunk->dataLength, 0u);
  EXPECT_EQ(chunk->timestamp, 0u);
  EXPECT_EQ(chunk->duration, 0u);
  EXPECT_EQ(chunk->allocator, &allocator);
  EXPECT_EQ(chunk->imageProperties.width, 0);
  EXPECT_EQ(chunk->imageProperties.factorA, 1);
  EXPECT_EQ(chunk->audioProperties.valueB, 0);
  // The auxiliary text is an empty string, not a null one.
  ASSERT_NE(chunk->auxText.chars, nullptr);
  EXPECT_EQ(chunk->auxText.chars[0], 0);
  EXPECT_EQ(chunk->auxText.length, 0u);
  EXPECT_EQ(chunk->auxText.allocator, StandardAllocator<unsigned char>::instance());
  // A fresh allocator's option is 8, and its acquire returns null.
  EXPECT_EQ(allocator.option, 8);
  EXPECT_EQ(allocator.acquire(1, 2, 3), nullptr);
  chunk->dispose();
}

TEST(MediaChunk, DisposeReturnsItToItsOwnAllocator) {
  RecordingAllocator allocator;
  auto* chunk = new ModuleChunk(&allocator);
  chunk->setBuffer(block(3), 3);
  // dispose hands the chunk itself to its allocator's releaseBuffer.
  chunk->dispose();
  ASSERT_EQ(allocator.released.size(), 1u);
  EXPECT_EQ(allocator.released[0], chunk);
}

TEST(MediaChunk, LockIsRecursiveAndHoldsOffOtherThreadsUntilFullyReleased) {
  MediaBufferAllocator allocator;
  MediaChunk* chunk = allocator.createChunk(block(1), 1);
  chunk->lockData();
  // lockData and lock each add a hold, so one unlockData leaves the chunk still held.
  chunk->lock();
  std::atomic<bool> otherGotIt{false};
  std::thread other([&] {
    chunk->lockData();
    otherGotIt = true;
    chunk->unlockData();
  });
  chunk->unlockData();
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(otherGotIt);  // one hold is still left
  chunk->unlock();
  other.join();
  EXPECT_TRUE(otherGotIt);
  chunk->dispose();
}

TEST(MediaBufferAllocator, ReleaseWaitsForAReaderBetweenLockAndUnlock) {
  MediaBufferAllocator allocator;
  MediaChunk* chunk = allocator.createChunk(block(8), 8);
  std::uint8_t* data = chunk->lockData();
  std::atomic<bool> released{false};
  std::thread releaser([&] {
    // releaseBuffer blocks while a lockData hold is outstanding.
    allocator.releaseBuffer(chunk);
    released = true;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(released);
  data[7] = 42;  // still ours: the block was not freed under the reader
  chunk->unlockData();
  releaser.join();
  EXPECT_TRUE(released);
}

TEST(MediaBufferAllocator, HoldsTheBlockItWasGivenOfAnySizeUntilReleased) {
  // A zero-sized block is a real allocation too: the chunk must hold and free
  // it like any other (the leak checker of the sanitizer build sees a loss).
  for (const std::uint32_t size : {0u, 1u, 7u}) {
    SCOPED_TRACE(size);
    MediaBufferAllocator allocator;
    std::uint8_t* const given = block(size);
    MediaChunk* chunk = allocator.createChunk(given, size);
    // The chunk keeps the given pointer itself, not a copy.
    EXPECT_EQ(chunk->payload, given);
    EXPECT_EQ(chunk->bufferSize, size);
    EXPECT_EQ(chunk->dataLength, 0u);
    EXPECT_EQ(chunk->lockData(), given);
    chunk->unlockData();
    allocator.releaseBuffer(chunk);
  }
}

TEST(IBufferAllocator, DefaultsRefuseAndStoreTheOption) {
  MediaBufferAllocator allocator;
  // The default accepts refuses every string.
  EXPECT_FALSE(allocator.accepts(String<unsigned char>::fromView("anything")));
  allocator.setOption(3);
  EXPECT_EQ(allocator.option, 3);
}

template <typename R, typename T>
R rectangle(T left, T top, T right, T bottom) {
  R made;
  made.left = left;
  made.top = top;
  made.right = right;
  made.bottom = bottom;
  return made;
}

TEST(Properties, RectanglesMeasurePixelsAndDistances) {
  const ImageProperties image;
  // A default image has a 1-by-1 pixel area and a zero-sized float area.
  EXPECT_EQ(image.pixelArea.width(), 1);
  EXPECT_EQ(image.pixelArea.height(), 1);
  EXPECT_EQ(image.area.width(), 0.0);
  EXPECT_EQ(image.area.height(), 0.0);
  // Integer rectangles count pixels inclusively, 19 - 10 + 1 = 10, while float ones measure the
  // distance, 19 - 10 = 9.
  EXPECT_EQ(rectangle<RectInt>(10, 0, 19, 0).width(), 10);
  EXPECT_EQ(rectangle<RectFloat>(10.0, 0.0, 19.0, 0.0).width(), 9.0);
  EXPECT_EQ(rectangle<RectInt>(10, 0, 9, 0).width(), 0);
  // The integer width of 10 to 5 is 5 - 10 + 1 = -4; the float width is -5.
  EXPECT_EQ(rectangle<RectInt>(10, 0, 5, 0).width(), -4);
  EXPECT_EQ(rectangle<RectFloat>(10.0, 0.0, 5.0, 0.0).width(), -5.0);
  // 0x7FFFFFFF - 0 + 1 wraps to the lowest int32.
  EXPECT_EQ(rectangle<RectInt>(0, 0, 0, 0x7FFFFFFF).height(), static_cast<std::int32_t>(0x80000000u));
}

}  // namespace
}  // namespace Kelvo
