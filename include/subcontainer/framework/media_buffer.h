// Media buffers and chunks: lockable byte blocks that carry subtitle entries to
// the host. A chunk is made by an IBufferAllocator and ends only through its
// dispose(), which hands it back to that allocator; it has one owner at a time.
// The host calls these operations by position: keep their order.
//
// Lifetime: a chunk the host gets from readStream is the host's until it
// calls dispose(), which must come before the last releaseReference of the
// plug-in object (the allocator ends with it). dispose() ends the chunk: no
// thread may use it, lock it or still hold its lock once dispose() has begun.
//
// Threads: any thread may lock, read and dispose of a chunk; the owner fills
// it before sharing it. lockData/unlockData and lock/unlock take the
// buffer's own recursive lock; dispose() waits for a thread that holds it
// and frees the chunk once it is free.
//
// Adding an operation: framework/boundary_abi.h says what changes with it.
#pragma once

#include <cstdint>

#include <subcontainer/framework/boundary_abi.h>
#include <subcontainer/framework/portable_string.h>
#include <subcontainer/framework/properties.h>

namespace Kelvo {

class MediaBuffer;

// Makes and frees media buffers for one module.
class IBufferAllocator {
 public:
  IBufferAllocator(const IBufferAllocator&) = delete;
  IBufferAllocator& operator=(const IBufferAllocator&) = delete;
  // The table's destructor slot.
  virtual void* destruct(std::uint32_t flags) = 0;
  // Answers false; releases its by-value argument (handed over as a
  // StringValue: pass a String and it gives its characters away). Meaning
  // unknown: what hosts expect.
  virtual bool accepts(StringValue<unsigned char> value) = 0;
  // Stores `option`; meaning unknown: what hosts expect.
  virtual void setOption(std::int32_t value) = 0;
  // A buffer from the host's side; the subtitle allocator answers null.
  // Meaning of the three numbers unknown: what hosts expect.
  virtual MediaBuffer* acquire(std::uint32_t first, std::uint32_t second, std::uint32_t third) = 0;
  // Frees `buffer`'s block and the buffer itself; null is ignored.
  virtual void releaseBuffer(MediaBuffer* buffer) = 0;

  std::int32_t option = 0;  // setOption's value (kChunkAllocatorOption here); meaning unknown: what hosts expect

 protected:
  IBufferAllocator() = default;
  ~IBufferAllocator() = default;
};

// Room for a buffer's recursive lock, which only the module that made the
// buffer reaches, through the buffer's operations: the 16 bytes, 4-byte
// aligned on 32-bit targets, that the host's layout gives it, so that the
// fields after it sit where the host reads them.
struct BufferLockRoom {
  void* words[16 / sizeof(void*)];
};
static_assert(sizeof(BufferLockRoom) == 16);

// A byte block guarded by a recursive lock.
class MediaBuffer {
 public:
  MediaBuffer(const MediaBuffer&) = delete;
  MediaBuffer& operator=(const MediaBuffer&) = delete;
  // The table's destructor slot: waits for a thread that holds the lock;
  // does not free `payload`.
  virtual void* destruct(std::uint32_t flags) = 0;
  // Stores the block and its size; takes no lock, frees no previous block.
  virtual void setBuffer(std::uint8_t* block, std::uint32_t size) = 0;
  // Gives the buffer back: a chunk to its allocator, which frees it.
  virtual void dispose() = 0;
  // Takes the lock (recursively) and returns `payload`.
  // Requires: one unlockData() on the same thread afterwards.
  virtual std::uint8_t* lockData() = 0;
  virtual void unlockData() = 0;
  virtual void lock() = 0;
  virtual void unlock() = 0;

  std::uint32_t dataLength = 0;  // meaningful bytes in `payload`
  std::uint32_t bufferSize = 0;  // size of the block at `payload`, in bytes
  std::uint8_t* payload = nullptr;
  BufferLockRoom mutex{};
  String<unsigned char> auxText;  // meaning unknown: what hosts expect; an empty string (not null) here

 protected:
  MediaBuffer() = default;
  ~MediaBuffer() = default;
};

// A timed media buffer bound to the allocator that made it. A host holding a
// MediaChunk pointer calls every operation through the table, since the
// module exports none of them.
class MediaChunk : public MediaBuffer {
 public:
  // Hands the chunk to its allocator's releaseBuffer(); the chunk is gone after.
  void dispose() override = 0;

  std::uint32_t timestamp = 0;         // milliseconds from the start of the media
  std::uint32_t duration = 0;          // milliseconds
  std::uint32_t reserved[2] = {0, 0};  // meaning unknown: what hosts expect
  IBufferAllocator* allocator = nullptr;
  ImageProperties imageProperties;
  AudioProperties audioProperties;

 protected:
  MediaChunk() = default;
  ~MediaChunk() = default;
};

}  // namespace Kelvo
