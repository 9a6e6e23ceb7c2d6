// The default bodies of the container operations that every container shares.
#include "container/container_interface.h"

namespace Kelvo {

void ContainerInterface::attach(ContainerOwner* containerOwner, std::uint64_t id) {
  owner = containerOwner;
  containerId = id;
}

std::uint64_t ContainerInterface::getContainerId() { return containerId; }

Status ContainerInterface::getValuePair(std::uint32_t* first, std::uint32_t* second) {
  if (first != nullptr) *first = 0;
  if (second != nullptr) *second = 0;
  return kStatusOk;
}

}  // namespace Kelvo
