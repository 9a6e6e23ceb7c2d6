// PluginObject: the module's Plugin, the part of the plug-in object that counts
// its references, remembers its host and tells the host of its end. The
// format's class (SUBContainer) derives from it first and answers the
// interface query. The count is not atomic: the host serialises references.
#pragma once

#include <cstdint>

#include <subcontainer/plugin/host_interfaces.h>
#include <subcontainer/plugin/plugin.h>

namespace Kelvo {

class PluginObject : public Plugin {
 public:
  // One reference, the caller's; `pluginHost` is not owned.
  explicit PluginObject(PluginHost* pluginHost) : host(pluginHost) {}

  std::int32_t addReference() override;
  // At 0 the host hears pluginDestroying, the object is destroyed through its
  // destructor slot, and the host hears pluginDestroyed with the same pointer.
  std::int32_t releaseReference() override;
  std::int32_t getReferenceCount() override;
  std::int32_t getReservedValue() override;
  PluginHost* getHost() override;

 protected:
  // Destroyed as part of the format's class, through its destruct slot.
  ~PluginObject() = default;

 private:
  std::int32_t referenceCount = 1;

 protected:
  PluginHost* const host;  // given to _getPlugin; not owned

 private:
  std::int32_t reservedValue = 0;  // getReservedValue's answer
};

}  // namespace Kelvo
