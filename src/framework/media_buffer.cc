/*
 * Wraps raw byte blocks as mutex-guarded media buffers and hands them back to the allocator that
 * made them. A chunk keeps its allocator, and its dispose passes it to releaseBuffer, which frees
 * the block with delete[] and then deletes the buffer object.
 */
#include "framework/media_buffer.h"

#include "framework/media_buffer_allocator.h"
#include "plugin/wire_values.h"

namespace Kelvo {

IBufferAllocator::~IBufferAllocator() = default;

bool IBufferAllocator::accepts(StringValue<unsigned char> value) {
  // Taking the value over frees its block, even though the answer is always false.
  const String<unsigned char> owned = String<unsigned char>::takenFrom(value);  // freed on return
  return false;
}

void IBufferAllocator::setOption(std::int32_t value) { option = value; }

MediaBuffer::MediaBuffer() = default;

void* MediaBuffer::destruct(std::uint32_t flags) { return SUB_DESTRUCT_THIS(flags); }

MediaBuffer::~MediaBuffer() {
  // A destruction waits for a thread that still holds the lock.
  mutex.lock();
  mutex.unlock();
}

void MediaBuffer::setBuffer(std::uint8_t* block, std::uint32_t size) {
  payload = block;
  bufferSize = size;
}

void MediaBuffer::dispose() {
  mutex.lock();
  mutex.unlock();
}

std::uint8_t* MediaBuffer::lockData() {
  // Returns with the lock still held, so unlockData must follow.
  mutex.lock();
  return payload;
}

void MediaBuffer::unlockData() { mutex.unlock(); }

void MediaBuffer::lock() { mutex.lock(); }

void MediaBuffer::unlock() { mutex.unlock(); }

MediaChunk::MediaChunk(IBufferAllocator* owner) : allocator(owner) {}

MediaChunk::~MediaChunk() = default;

void* MediaChunk::destruct(std::uint32_t flags) { return SUB_DESTRUCT_THIS(flags); }

void MediaChunk::dispose() { allocator->releaseBuffer(this); }

MediaBufferAllocator::MediaBufferAllocator() { option = kChunkAllocatorOption; }

MediaBufferAllocator::~MediaBufferAllocator() = default;

void* MediaBufferAllocator::destruct(std::uint32_t flags) { return SUB_DESTRUCT_THIS(flags); }

// Hands out no buffers; chunks come only from createChunk.
MediaBuffer* MediaBufferAllocator::acquire(std::uint32_t, std::uint32_t, std::uint32_t) { return nullptr; }

void MediaBufferAllocator::releaseBuffer(MediaBuffer* buffer) {
  if (buffer == nullptr) return;
  // Every block is freed, a zero-sized one included, so none is ever lost.
  delete[] buffer->lockData();
  // The lock is dropped before deleteObject, whose destructor takes the same mutex and would
  // otherwise find it held.
  buffer->unlockData();
  deleteObject(buffer);
}

MediaChunk* MediaBufferAllocator::createChunk(std::uint8_t* block, std::uint32_t size) {
  // The block is not copied. It must come from new[], since releaseBuffer frees it with delete[].
  auto* chunk = new MediaChunk(this);
  chunk->setBuffer(block, size);
  return chunk;
}

}  // namespace Kelvo
