// How the module writes an operation that the host calls, in one place:
// - a body runs through guarded(), which turns running out of memory (the
//   only exception the plug-in raises) into the operation's failure result,
//   so no exception crosses the boundary;
// - a slot that builds its result at the caller's address is the one line
//   `return buildResult(result, [&] { ... });`;
// - a destructor slot is the one line `return SUB_DESTRUCT_THIS(flags);`.
// The layout rules these follow are in <subcontainer/framework/boundary_abi.h>.
#pragma once

#include <cassert>
#include <cstdint>
#include <exception>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <subcontainer/framework/boundary_abi.h>

namespace Kelvo {

// Runs `body` and returns its result, or `failure` when it throws.
template <typename Result, typename Body>
Result guarded(Result failure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception&) {
    return failure;
  }
}

// The whole body of a slot that builds its result at `result`: constructs
// there the value `make` returns and returns `result`. When `make` throws,
// the failure value T() is built there instead, so the caller always finds
// an object at the address it gave.
//   return buildResult(result, [&] { return String<char>::fromView("en"); });
template <typename T, typename Make>
T* buildResult(T* result, Make&& make) noexcept {
  static_assert(std::is_nothrow_default_constructible_v<T>, "the failure value is built without throwing");
  try {
    return ::new (static_cast<void*>(result)) T(std::forward<Make>(make)());
  } catch (const std::exception&) {
    return ::new (static_cast<void*>(result)) T();
  }
}

// Destroys `self` with `destroy` (which calls the object's own destructor),
// frees the memory when asked, and returns the object's address as an
// identifier only.
template <typename Self, typename Destroy>
void* destructObject(Self* self, std::uint32_t flags, Destroy&& destroy) noexcept {
  const auto address = reinterpret_cast<std::uintptr_t>(self);
  std::forward<Destroy>(destroy)(self);
  if ((flags & kDestructFreesMemory) != 0) ::operator delete(reinterpret_cast<void*>(address));
  return reinterpret_cast<void*>(address);
}

// The whole body of every destruct slot, which names no class:
//   void* X::destruct(std::uint32_t flags) { return SUB_DESTRUCT_THIS(flags); }
// It destroys the object as the class whose slot it is written in, so a body
// copied into a subclass destroys that subclass. Every subclass writes its own
// slot: one that inherits its base's would destroy only the base, which debug
// builds stop at. The lambda sits in the member, so it may call a protected
// destructor.
#define SUB_DESTRUCT_THIS(flags)                                                         \
  ::Kelvo::destructObject(this, (flags), [](auto* self) {                                \
    using Self = std::remove_pointer_t<decltype(self)>;                                  \
    assert(typeid(*self) == typeid(Self) && "a subclass without its own destruct slot"); \
    self->Self::~Self();                                                                 \
  })

}  // namespace Kelvo
