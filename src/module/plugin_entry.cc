// The module's one export. Every call creates a new, independent plug-in
// object with one reference, owned by the caller.
#include <cstdint>
#include <type_traits>

#include "base/boundary_operation.h"
#include "sub/sub_container.h"
#include <subcontainer/plugin/plugin.h>

// SUB_EXPORT, the platform's mark of an exported function, comes from the build.
extern "C" SUB_EXPORT std::int32_t _getPlugin(Kelvo::PluginHost* host, Kelvo::Plugin** pluginOut) {
  if (pluginOut == nullptr) return 0;
  // Out of memory: no object, and still status 0.
  *pluginOut = Kelvo::guarded<Kelvo::Plugin*>(nullptr, [host] { return new Kelvo::SUBContainer(host); });
  return 0;
}

// The export is what the installed header tells hosts it is.
static_assert(std::is_same_v<decltype(_getPlugin), Kelvo::GetPluginFunction>);
