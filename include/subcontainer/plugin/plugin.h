// Plugin: the object _getPlugin hands the host. It counts references,
// remembers the host, and answers interface queries. The host calls these
// operations by position: keep their order.
//
// Lifetime: _getPlugin hands out the object with one reference; the last
// releaseReference destroys it, together with its container interface.
// Every chunk a stream handed out must have been disposed of before then,
// since chunks go back to the container's allocator, which ends with the
// object. Streams the host still holds after that may be deleted, not read.
//
// Threads: the count is not atomic, so the host serialises addReference and
// releaseReference for one object; queryInterface reads only constants and
// is safe from any thread.
//
// Adding an operation: framework/boundary_abi.h says what changes with it.
#pragma once

#include <cstdint>

#include <subcontainer/framework/boundary_abi.h>
#include <subcontainer/framework/portable_string.h>
#include <subcontainer/plugin/host_interfaces.h>
#include <subcontainer/plugin/status.h>

namespace Kelvo {

class Plugin {
 public:
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  // The table's destructor slot: destroys the whole plug-in object, bypassing
  // the count and the host's notifications.
  virtual void* destruct(std::uint32_t flags) = 0;

  // Adds one reference; returns the new count.
  // Requires: no other thread adds or drops a reference of this object meanwhile.
  virtual std::int32_t addReference() = 0;
  // Drops one reference and returns the new count. At 0 the host hears
  // pluginDestroying, the object is deleted, and the host hears
  // pluginDestroyed with the same pointer value.
  // Requires: no other thread adds or drops a reference of this object
  // meanwhile; at the last one, every chunk its streams handed out is disposed of.
  virtual std::int32_t releaseReference() = 0;
  virtual std::int32_t getReferenceCount() = 0;
  // Always 0; meaning unknown: what hosts expect.
  virtual std::int32_t getReservedValue() = 0;
  // The PluginHost given to _getPlugin.
  virtual PluginHost* getHost() = 0;
  // Sets *interfaceOut to the interface named `id` and returns kStatusOk, or
  // to null with kStatusNoInterface. The interface lives as long as this object.
  virtual Status queryInterface(String<char>& id, void** interfaceOut) = 0;

 protected:
  Plugin() = default;
  ~Plugin() = default;
};

// The module's one export, found under the name kGetPluginName: creates a new,
// independent plug-in object with one reference, owned by the caller, stores
// its address in *pluginOut and returns 0. When memory runs out *pluginOut is
// null, and the answer is still 0.
using GetPluginFunction = std::int32_t(PluginHost* host, Plugin** pluginOut);
inline constexpr char kGetPluginName[] = "_getPlugin";

}  // namespace Kelvo
