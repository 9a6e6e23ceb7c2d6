// ModuleChunk: the module's media chunk, the object behind every MediaChunk a
// host is handed. It is made by a MediaBufferAllocator, owns its payload block
// from then on, and ends through dispose(), which hands it back to that
// allocator. Any thread may lock it; its lock is recursive.
#pragma once

#include <cstdint>
#include <mutex>

#include <subcontainer/framework/media_buffer.h>

namespace Kelvo {

class ModuleChunk final : public MediaChunk {
 public:
  // A chunk of `owner`'s with no block, every field 0 and an empty auxiliary
  // text. Throws std::bad_alloc.
  explicit ModuleChunk(IBufferAllocator* owner);

  // Waits for a thread that holds the lock; does not free the block.
  void* destruct(std::uint32_t flags) override;
  // Stores the block and its size; takes no lock, frees no previous block.
  void setBuffer(std::uint8_t* block, std::uint32_t size) override;
  // Hands the chunk to its allocator's releaseBuffer(); the chunk is gone after.
  void dispose() override;
  std::uint8_t* lockData() override;
  void unlockData() override;
  void lock() override;
  void unlock() override;

 private:
  ~ModuleChunk();

  // The buffer's lock. It lies past the fields a host reads: the room that
  // the host's layout gives it (`mutex`) only keeps those fields in place.
  std::recursive_mutex held;
};

}  // namespace Kelvo
