#include <dlfcn.h>

#include <cassert>
#include <string>

#include "platform/dynamic_library.h"

namespace Kelvo::platform {

DynamicLibrary DynamicLibrary::load(const char* fileName) {
  // dlopen searches the calling module's RUNPATH ($ORIGIN for the plug-in),
  // so a companion library installed beside the module is found.
  // dlopen takes an empty name for the program itself, which is no library.
  const bool named = fileName != nullptr && *fileName != '\0';
  return DynamicLibrary(named ? dlopen(fileName, RTLD_NOW | RTLD_LOCAL) : nullptr);
}

DynamicLibrary DynamicLibrary::load(const char* fileName, std::string& problem) {
  dlerror();  // forgets an earlier failure
  DynamicLibrary library = load(fileName);
  if (library.loaded()) return library;
  const char* reason = dlerror();
  problem = reason != nullptr ? reason : "the loader gave no reason";
  // The loader names the file first, which the caller knows.
  const std::string prefix = std::string(fileName != nullptr ? fileName : "") + ": ";
  if (problem.compare(0, prefix.size(), prefix) == 0) problem.erase(0, prefix.size());
  return library;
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
