// The module's one export. Every call creates a new, independent plug-in
// object with one reference, owned by the caller.
#include "plugin/boundary.h"
#include "sub/sub_container.h"

// SUB_EXPORT, the platform's mark of an exported function, comes from the build.
extern "C" SUB_EXPORT int _getPlugin(Kelvo::PluginHost* host, Kelvo::Plugin** pluginOut) {
  if (pluginOut == nullptr) return 0;
  // Out of memory: no object, and still status 0.
  *pluginOut = Kelvo::guarded<Kelvo::Plugin*>(nullptr, [host] { return new Kelvo::SUBContainer(host); });
  return 0;
}
