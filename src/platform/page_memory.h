// Memory taken from the operating system in whole pages, for one large block
// that is filled once from start to end, such as a whole file read into
// memory. Where the system has large pages the block is advised to use them,
// so that filling it costs a few hundred page faults instead of one for every
// 4 KiB. Stateless; any thread may call these.
#pragma once

#include <cstddef>

namespace Kelvo::platform {

// A zero-filled block of at least `size` bytes, aligned to a page, or null
// when the system refuses it. Give it back with releasePages(block, size),
// the same size. Requires: size > 0.
void* reservePages(std::size_t size);

// Gives back a block from reservePages; null is ignored.
// Requires: `size` is the one the block was reserved with.
void releasePages(void* block, std::size_t size);

}  // namespace Kelvo::platform
