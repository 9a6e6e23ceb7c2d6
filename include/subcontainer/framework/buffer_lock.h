// BufferLock: the recursive lock inside every media buffer. It fills the 16
// bytes, 4-byte aligned on 32-bit targets, that the host's layout of a media
// buffer gives its lock, so the chunk fields after it sit where the host reads
// them. The lock itself lives on the heap. Any thread may take it; a thread
// may take it again while it holds it.
#pragma once

#include <cstdint>
#include <mutex>

namespace Kelvo {

class BufferLock {
 public:
  // Throws std::bad_alloc when memory runs out.
  BufferLock() { room.held = new std::recursive_mutex; }
  BufferLock(const BufferLock&) = delete;
  BufferLock& operator=(const BufferLock&) = delete;
  ~BufferLock() { delete room.held; }

  void lock() { room.held->lock(); }
  void unlock() { room.held->unlock(); }
  bool try_lock() { return room.held->try_lock(); }

 private:
  union Room {
    std::recursive_mutex* held;
    std::uint32_t words[4];
  } room{};
};
static_assert(sizeof(BufferLock) == 16);
static_assert(sizeof(void*) != 4 || alignof(BufferLock) == 4);

}  // namespace Kelvo
