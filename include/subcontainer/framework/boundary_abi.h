// How operations cross the host boundary so that a host built with the
// platform's own C++ compiler and this module agree on every slot and stack
// word, whichever compiler built the module:
// - no table has a C++ virtual destructor; its first slot is destruct(flags),
//   which destroys the object, frees its memory when `flags` holds
//   kDestructFreesMemory, and returns the object's address;
// - an operation whose result is a class builds it at an address the caller
//   passes first and returns that address (the "...Into" slots); callers use
//   the natural wrapper beside each slot, built on receiveResult();
// - a class passed by value travels as a trivially copyable image of its
//   fields (StringValue), which the receiving operation adopts and frees.
//
// Adding an operation: a host counts the slots, so an operation goes where
// the host's table has it, never elsewhere. With it change the slot list
// (tests/conformance/boundary_slots.inc) and the conformance host's copy of
// the table (tests/conformance/conformance_host.cc); the build's slot tests
// fail until both agree.
#pragma once

#include <cassert>
#include <cstdint>
#include <exception>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace Kelvo {

// Bit 0 of destruct()'s flags: free the memory after destroying the object.
inline constexpr std::uint32_t kDestructFreesMemory = 1;

// Destroys `self` with `destroy` (which calls the object's own destructor),
// frees the memory when asked, and returns the object's address as an
// identifier only. Destruct slots are written with SUB_DESTRUCT_THIS below.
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

// Destroys and frees a boundary object made with new; null is ignored.
template <typename T>
void deleteObject(T* object) noexcept {
  if (object != nullptr) object->destruct(kDestructFreesMemory);
}

// The deleter of a unique_ptr that holds a boundary object.
struct DeleteObject {
  template <typename T>
  void operator()(T* object) const noexcept {
    deleteObject(object);
  }
};

// Calls a slot that builds a T at the address it is given and returns that
// address, and hands the result back as a value. The value takes the built
// object's contents over (its allocator included), so it is freed as the
// callee intended. Requires: T has takenFrom(T&), which leaves its argument
// owning nothing.
template <typename T, typename Build>
T receiveResult(Build&& build) {
  alignas(T) unsigned char storage[sizeof(T)];
  T* const made = std::forward<Build>(build)(reinterpret_cast<T*>(storage));
  struct Destroy {
    T* object;
    ~Destroy() { object->~T(); }
  } const destroy{made};
  return T::takenFrom(*made);
}

// The whole body of a slot that builds its result at `result`: constructs
// there the value `make` returns and returns `result`. When `make` throws
// (memory ran out, the only exception the plug-in raises), the failure value
// T() is built there instead, so the caller always finds an object at the
// address it gave and no exception crosses the boundary.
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

}  // namespace Kelvo
