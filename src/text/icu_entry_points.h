// Finding ICU's entry points in a library bound at run time. ICU names each C
// entry point with its release suffix ("ucnv_open_74"), which the build
// learns at configure time.
#pragma once

#include <string>

#include "platform/dynamic_library.h"

namespace Quarnel {

// The entry point `name` + `suffix` in `library` as a pointer of type Fn, or
// null when the library lacks it. Throws std::bad_alloc only.
template <typename Fn>
Fn lookUp(const Kelvo::platform::DynamicLibrary& library, const char* name, const char* suffix) {
  return reinterpret_cast<Fn>(library.find((std::string(name) + suffix).c_str()));
}

}  // namespace Quarnel
