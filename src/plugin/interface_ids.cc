/*
 * Builds the framework-string copy of kContainerInterfaceName on the first call and returns that
 * same object afterwards.
 */
#include "plugin/interface_ids.h"

namespace Kelvo {

const String<char>& containerInterfaceId() {
  static const String<char> id(reinterpret_cast<const char*>(kContainerInterfaceName.data()),
                               static_cast<std::uint32_t>(kContainerInterfaceName.size()),
                               StandardAllocator<char>::instance());
  return id;
}

}  // namespace Kelvo
