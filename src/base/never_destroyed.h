// An object kept in the module's static storage for the rest of the process:
// built in place by the constructor and never destroyed. It leaves no heap
// block behind, and nothing of it runs while the module unloads (where the
// Windows loader runs static destructors under its own lock, which must not
// unload libraries or take other locks). For process-wide objects that must
// outlive every use, such as the bindings that keep a library loaded.
#pragma once

#include <new>
#include <utility>

namespace Kelvo {

template <typename T>
class NeverDestroyed final {
 public:
  // Builds the object from `arguments`; an exception from T's constructor
  // passes to the caller and leaves nothing built.
  template <typename... Arguments>
  explicit NeverDestroyed(Arguments&&... arguments) {
    ::new (static_cast<void*>(storage)) T(std::forward<Arguments>(arguments)...);
  }
  NeverDestroyed(const NeverDestroyed&) = delete;
  NeverDestroyed& operator=(const NeverDestroyed&) = delete;
  // Trivial: the object is deliberately left as it is.
  ~NeverDestroyed() = default;

  T* get() { return std::launder(reinterpret_cast<T*>(storage)); }

 private:
  alignas(T) unsigned char storage[sizeof(T)];
};

}  // namespace Kelvo
