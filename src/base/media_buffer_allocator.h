// The plug-in's allocator of media chunks. A container owns one and must keep
// it alive until every chunk it made, the host's included, has been released.
#pragma once

#include <cstdint>

#include <subcontainer/framework/media_buffer.h>
#include <subcontainer/framework/portable_string.h>

namespace Kelvo {

class MediaBufferAllocator final : public IBufferAllocator {
 public:
  // Its option is kChunkAllocatorOption.
  MediaBufferAllocator();
  ~MediaBufferAllocator();
  void* destruct(std::uint32_t flags) override;
  // Frees its argument and answers false.
  bool accepts(StringValue<unsigned char> value) override;
  // Stores `option`.
  void setOption(std::int32_t value) override;
  // Answers null for any arguments.
  MediaBuffer* acquire(std::uint32_t first, std::uint32_t second, std::uint32_t third) override;
  // Frees the buffer's block (array form, under the buffer's lock, so it waits
  // for a reader between lockData and unlockData) and then the buffer.
  void releaseBuffer(MediaBuffer* buffer) override;

  // Returns a new chunk over `block` (allocated with new[]; the chunk owns it
  // from now on) with bufferSize `size`; dataLength, timestamp and duration
  // are 0 for the caller to set. Throws std::bad_alloc, and the caller still
  // owns `block`, when memory runs out.
  MediaChunk* createChunk(std::uint8_t* block, std::uint32_t size);
};

}  // namespace Kelvo
