// A shared library loaded by file name and unloaded when this object dies.
// Entry points are looked up once after loading; the pointers may then be
// shared between threads.
#pragma once

#include <string>

namespace Kelvo::platform {

class DynamicLibrary final {
 public:
  DynamicLibrary() = default;
  // Loads `fileName` (UTF-8) with the platform's ordinary search; on ELF a
  // name without a slash is also found beside the plug-in module, and on
  // Windows "/" separates folders as "\" does. A null or empty name loads
  // nothing. On failure the result's loaded() is false.
  static DynamicLibrary load(const char* fileName);
  // As load(), and on failure `problem` is the system's reason, without the
  // file's name ("cannot open shared object file: No such file or directory").
  static DynamicLibrary load(const char* fileName, std::string& problem);

  DynamicLibrary(DynamicLibrary&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
      unload();
      handle = other.handle;
      other.handle = nullptr;
    }
    return *this;
  }
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  ~DynamicLibrary() { unload(); }

  bool loaded() const { return handle != nullptr; }
  // The entry point called `name`, or nullptr. Requires: loaded().
  void* find(const char* name) const;
  // The same as a pointer of the entry point's type Fn. Requires: loaded().
  template <typename Fn>
  Fn findAs(const char* name) const {
    return reinterpret_cast<Fn>(find(name));
  }
  // Unloads the library now; loaded() is false afterwards.
  void unload();

 private:
  explicit DynamicLibrary(void* loadedHandle) : handle(loadedHandle) {}
  void* handle = nullptr;
};

// Whether every entry point a binding looked up was found: a binding with
// any of them missing is unusable as a whole.
template <typename... Fns>
bool allFound(Fns... entryPoints) {
  return ((entryPoints != nullptr) && ...);
}

}  // namespace Kelvo::platform
