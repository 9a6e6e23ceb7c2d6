// The dotted identifiers by which the host asks the plug-in for an interface.
#pragma once

#include <string_view>

#include "framework/portable_string.h"

namespace Kelvo {

// The only identifier queryInterface accepts. Comparing with it allocates
// nothing, so loading the module and answering a query never run out of memory.
inline constexpr std::string_view kContainerInterfaceName = "velmora.interface.container";

// kContainerInterfaceName as a framework string, made at its first use (which
// throws std::bad_alloc when memory runs out, and is tried again next time)
// and kept until the module unloads.
const String<char>& containerInterfaceId();

}  // namespace Kelvo
