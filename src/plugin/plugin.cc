/*
 * Counts references to a plug-in object; the release that brings the count to zero notifies the
 * host before and after the object destroys itself.
 */
#include "plugin/plugin.h"

namespace Kelvo {

Plugin::Plugin(PluginHost* pluginHost) : host(pluginHost) {}

Plugin::~Plugin() = default;

std::int32_t Plugin::addReference() { return ++referenceCount; }

std::int32_t Plugin::releaseReference() {
  const std::int32_t count = --referenceCount;
  if (count != 0) return count;
  // Copied to locals because destruct frees this object, so its members cannot be read afterwards.
  PluginHost* const notified = host;
  Plugin* const self = this;
  if (notified != nullptr) notified->pluginDestroying(self);
  destruct(kDestructFreesMemory);
  if (notified != nullptr) notified->pluginDestroyed(self);
  return 0;
}

std::int32_t Plugin::getReferenceCount() { return referenceCount; }

std::int32_t Plugin::getReservedValue() { return reservedValue; }

PluginHost* Plugin::getHost() { return host; }

}  // namespace Kelvo
