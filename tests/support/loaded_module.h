// The built plug-in module, loaded with the platform loader as a host loads it.
#pragma once

#include <gtest/gtest.h>

#include "platform/dynamic_library.h"
#include <subcontainer/plugin/plugin.h>

namespace Kelvo::testing {

class LoadedModule {
 public:
  LoadedModule() : library_(platform::DynamicLibrary::load(SUB_MODULE_PATH)) {
    if (library_.loaded()) getPlugin_ = reinterpret_cast<GetPluginFunction*>(library_.find(kGetPluginName));
  }
  bool ready() const { return getPlugin_ != nullptr; }
  GetPluginFunction* getPlugin() const { return getPlugin_; }

 private:
  platform::DynamicLibrary library_;
  GetPluginFunction* getPlugin_ = nullptr;
};

}  // namespace Kelvo::testing
