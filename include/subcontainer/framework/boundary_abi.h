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
// A host that implements a ...Into slot of its own (ContainerOwner's
// getPreferredLanguageInto) builds the result there with placement new and
// returns `result`, and lets no exception out.
//
// These headers declare what a host sees: the tables in slot order, the
// records and the fields a host reads at their offsets, and the values that
// cross. They compile with and without exceptions and run-time type
// information; the module's own bodies are its own.
//
// Adding an operation: a host counts the slots, so an operation goes where
// the host's table has it, never elsewhere. With it change the slot list
// (tests/conformance/boundary_slots.inc) and the conformance host's copy of
// the table (tests/conformance/conformance_host.cc); the build's slot tests
// fail until both agree.
#pragma once

#include <cstdint>
#include <utility>

namespace Kelvo {

// Bit 0 of destruct()'s flags: free the memory after destroying the object.
inline constexpr std::uint32_t kDestructFreesMemory = 1;

// Destroys and frees a boundary object through its destructor slot, as the
// module made it; null is ignored.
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

}  // namespace Kelvo
