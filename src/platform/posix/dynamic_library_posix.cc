#include <dlfcn.h>

#include <cassert>

#include "platform/dynamic_library.h"

namespace Kelvo::platform {

DynamicLibrary DynamicLibrary::load(const char* fileName) {
  // dlopen searches the calling module's RUNPATH ($ORIGIN for the plug-in),
  // so a companion library installed beside the module is found.
  // dlopen takes an empty name for the program itself, which is no library.
  const bool named = fileName != nullptr && *fileName != '\0';
  return DynamicLibrary(named ? dlopen(fileName, RTLD_NOW | RTLD_LOCAL) : nullptr);
}

void* DynamicLibrary::find(const char* name) const {
  assert(handle != nullptr);
  return dlsym(handle, name);
}

void DynamicLibrary::unload() {
  if (handle != nullptr) dlclose(handle);
  handle = nullptr;
}

}  // namespace Kelvo::platform
