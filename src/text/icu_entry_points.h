// What the run-time bindings of ICU's libraries share: ICU's C types, its
// error codes, finding an entry point by its release-suffixed name ("ucnv_open_74",
// the suffix learnt at configure time), and the answer of an unusable binding.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dynamic_library.h"

namespace Quarnel {

// ICU's own types, declared here so that nothing includes ICU's headers. They
// match ICU's ABI: UChar is a UTF-16 code unit, UBool a signed byte,
// UErrorCode an int-sized enum.
using UChar = char16_t;
using UBool = std::int8_t;
using UErrorCode = int;

// U_ZERO_ERROR: no error; callers clear the status to it before an open.
inline constexpr UErrorCode kUZeroError = 0;
// U_INTERNAL_PROGRAM_ERROR: what every operation of an unusable binding reports.
inline constexpr UErrorCode kUInternalProgramError = 5;
// U_BUFFER_OVERFLOW_ERROR: the target is full; call again to convert the rest.
inline constexpr UErrorCode kUBufferOverflowError = 15;

// ICU's test for an error code: positive values are failures.
inline bool isFailure(UErrorCode status) { return status > kUZeroError; }

// The entry point `name` + `suffix` in `library` as a pointer of type Fn, or
// null when the library lacks it. Throws std::bad_alloc only.
template <typename Fn>
Fn lookUp(const Kelvo::platform::DynamicLibrary& library, const char* name, const char* suffix) {
  return library.findAs<Fn>((std::string(name) + suffix).c_str());
}

// What an operation of an unusable binding does instead of calling through:
// stores kUInternalProgramError in `*status` when `status` is not null.
inline void refuse(UErrorCode* status) {
  if (status != nullptr) *status = kUInternalProgramError;
}

// The same for an operation with a result: answers `result`.
template <typename Result>
Result refuse(UErrorCode* status, Result result) {
  refuse(status);
  return result;
}

}  // namespace Quarnel
