#include "base/module_chunk.h"

#include "base/boundary_operation.h"

namespace Kelvo {

ModuleChunk::ModuleChunk(IBufferAllocator* owner) {
  allocator = owner;
  // Built empty (a one-unit block), not null: a host reading the auxiliary
  // text finds a string that holds none.
  unsigned char* const empty = auxText.allocator->allocate(1);
  empty[0] = 0;
  auxText.takeOver(empty, 0);
}

ModuleChunk::~ModuleChunk() {
  // A destruction waits for a thread that still holds the lock.
  held.lock();
  held.unlock();
}

void* ModuleChunk::destruct(std::uint32_t flags) { return SUB_DESTRUCT_THIS(flags); }

void ModuleChunk::setBuffer(std::uint8_t* block, std::uint32_t size) {
  payload = block;
  bufferSize = size;
}

void ModuleChunk::dispose() { allocator->releaseBuffer(this); }

std::uint8_t* ModuleChunk::lockData() {
  held.lock();
  return payload;
}

void ModuleChunk::unlockData() { held.unlock(); }

void ModuleChunk::lock() { held.lock(); }

void ModuleChunk::unlock() { held.unlock(); }

}  // namespace Kelvo
