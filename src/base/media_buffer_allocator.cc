/*
 * Implements the chunk allocator. createChunk wraps a new[] block in a ModuleChunk that points
 * back to this allocator. releaseBuffer, reached through a chunk's dispose(), frees the block and
 * then the chunk itself. acquire hands out nothing, and accepts only frees its argument.
 */
#include "base/media_buffer_allocator.h"

#include "base/boundary_operation.h"
#include "base/module_chunk.h"
#include <subcontainer/plugin/wire_values.h>

namespace Kelvo {

MediaBufferAllocator::MediaBufferAllocator() { option = kChunkAllocatorOption; }

MediaBufferAllocator::~MediaBufferAllocator() = default;

void* MediaBufferAllocator::destruct(std::uint32_t flags) { return SUB_DESTRUCT_THIS(flags); }

bool MediaBufferAllocator::accepts(StringValue<unsigned char> value) {
  const String<unsigned char> owned = String<unsigned char>::takenFrom(value);  // freed on return
  return false;
}

void MediaBufferAllocator::setOption(std::int32_t value) { option = value; }

MediaBuffer* MediaBufferAllocator::acquire(std::uint32_t, std::uint32_t, std::uint32_t) { return nullptr; }

void MediaBufferAllocator::releaseBuffer(MediaBuffer* buffer) {
  // A null buffer is ignored, so releasing nothing does no harm.
  if (buffer == nullptr) return;
  // Every block is freed, a zero-sized one included, so none is ever lost.
  delete[] buffer->lockData();
  buffer->unlockData();
  deleteObject(buffer);
}

MediaChunk* MediaBufferAllocator::createChunk(std::uint8_t* block, std::uint32_t size) {
  // If this new throws, setBuffer never runs, so the block stays the caller's to free.
  auto* chunk = new ModuleChunk(this);
  chunk->setBuffer(block, size);
  return chunk;
}

}  // namespace Kelvo
