#include <windows.h>

#include <cassert>

#include "platform/page_memory.h"

namespace Kelvo::platform {

// Windows gives large pages only to a process that holds the privilege to
// lock memory, which a host does not grant a plug-in: ordinary committed
// pages, zero-filled when first touched.
void* reservePages(std::size_t size) {
  assert(size > 0);
  return ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void releasePages(void* block, std::size_t /*size*/) {
  if (block != nullptr) ::VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace Kelvo::platform
