/*
 * Counts references and, when the last one is released, destroys the object between the host's two
 * notices.
 */
#include "module/plugin_object.h"

namespace Kelvo {

std::int32_t PluginObject::addReference() { return ++referenceCount; }

std::int32_t PluginObject::releaseReference() {
  const std::int32_t count = --referenceCount;
  if (count != 0) return count;
  // Both are read before destruct frees this object, after which no field may be touched.
  PluginHost* const notified = host;
  Plugin* const self = this;
  if (notified != nullptr) notified->pluginDestroying(self);
  destruct(kDestructFreesMemory);
  if (notified != nullptr) notified->pluginDestroyed(self);
  return 0;
}

std::int32_t PluginObject::getReferenceCount() { return referenceCount; }

std::int32_t PluginObject::getReservedValue() { return reservedValue; }

PluginHost* PluginObject::getHost() { return host; }

}  // namespace Kelvo
