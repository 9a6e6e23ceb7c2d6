// How the tests' hosts answer a ...Into slot of their own, as any host may:
// the result is built at the plug-in's address with placement new, and no
// exception goes back across the boundary.
#pragma once

#include <new>
#include <string_view>

#include <subcontainer/framework/portable_string.h>

namespace Kelvo::testing {

// Builds at `result` a String holding `text`, or a null String when memory
// runs out, and returns `result`.
template <typename T>
String<T>* answerString(String<T>* result, std::string_view text) noexcept {
  try {
    return ::new (static_cast<void*>(result)) String<T>(String<T>::fromView(text));
  } catch (const std::bad_alloc&) {
    return ::new (static_cast<void*>(result)) String<T>();
  }
}

}  // namespace Kelvo::testing
