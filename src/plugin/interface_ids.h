// The dotted identifiers by which the host asks the plug-in for an interface.
#pragma once

#include <string_view>

#include "container/container_interface.h"
#include "framework/portable_string.h"

namespace Kelvo {

// kContainerInterfaceName (container_interface.h) is the only identifier
// queryInterface accepts. Comparing with it allocates nothing, so loading the
// module and answering a query never run out of memory.

// kContainerInterfaceName as a framework string, made at its first use (which
// throws std::bad_alloc when memory runs out, and is tried again next time)
// and kept until the module unloads.
const String<char>& containerInterfaceId();

}  // namespace Kelvo
