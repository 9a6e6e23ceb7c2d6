// Allocators made on a test's stack. A boundary class keeps its
// destructor out of reach, since a host ends such an object through its
// destructor slot; these leaf classes end with their scope instead.
#pragma once

#include <subcontainer/framework/standard_allocator.h>

namespace Kelvo::testing {

template <typename T>
class LocalAllocator final : public StandardAllocator<T> {};

}  // namespace Kelvo::testing
