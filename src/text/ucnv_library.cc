#include "text/ucnv_library.h"

#include "base/never_destroyed.h"

namespace Quarnel {

// SUB_ICU_UC_FILE and SUB_ICU_SUFFIX come from the build: the ICU common
// library found at configure time and the release suffix of its entry points.
UCNVLibrary::UCNVLibrary() : UCNVLibrary(SUB_ICU_UC_FILE, SUB_ICU_SUFFIX) {}

UCNVLibrary::UCNVLibrary(const char* fileName, const char* suffix)
    : library(Kelvo::platform::DynamicLibrary::load(fileName)) {
  if (!library.loaded()) return;
  // A missing name neither stops the other look-ups nor unloads the library.
  openFn = lookUp<OpenFn>(library, "ucnv_open", suffix);
  closeFn = lookUp<CloseFn>(library, "ucnv_close", suffix);
  toUnicodeFn = lookUp<ToUnicodeFn>(library, "ucnv_toUnicode", suffix);
  fromUnicodeFn = lookUp<FromUnicodeFn>(library, "ucnv_fromUnicode", suffix);
}

UCNVLibrary::~UCNVLibrary() {
  fromUnicodeFn = nullptr;
  toUnicodeFn = nullptr;
  closeFn = nullptr;
  openFn = nullptr;
  library.unload();
}

UCNVLibrary* UCNVLibrary::instance() {
  // Never destroyed: ICU stays loaded for the rest of the process, even once
  // the plug-in has unloaded, and the binding leaves nothing on the heap.
  static Kelvo::NeverDestroyed<UCNVLibrary> binding;
  return binding.get();
}

bool UCNVLibrary::isUsable() const {
  return library.loaded() && Kelvo::platform::allFound(openFn, closeFn, toUnicodeFn, fromUnicodeFn);
}

UConverter* UCNVLibrary::open(const char* converterName, UErrorCode* status) const {
  if (isUsable()) return openFn(converterName, status);
  return refuse<UConverter*>(status, nullptr);
}

void UCNVLibrary::close(UConverter* converter) const {
  if (isUsable()) closeFn(converter);
}

void UCNVLibrary::toUnicode(UConverter* converter, UChar** target, const UChar* targetLimit, const char** source,
                            const char* sourceLimit, std::int32_t* offsets, UBool flush, UErrorCode* status) const {
  if (isUsable()) {
    toUnicodeFn(converter, target, targetLimit, source, sourceLimit, offsets, flush, status);
  } else {
    refuse(status);
  }
}

void UCNVLibrary::fromUnicode(UConverter* converter, char** target, const char* targetLimit, const UChar** source,
                              const UChar* sourceLimit, std::int32_t* offsets, UBool flush, UErrorCode* status) const {
  if (isUsable()) {
    fromUnicodeFn(converter, target, targetLimit, source, sourceLimit, offsets, flush, status);
  } else {
    refuse(status);
  }
}

OpenConverter::OpenConverter(const UCNVLibrary& binding, const char* name) : icu(binding) {
  UErrorCode status = kUZeroError;
  converter = icu.open(name, &status);
  if (converter != nullptr && isFailure(status)) {
    icu.close(converter);
    converter = nullptr;
  }
}

OpenConverter::~OpenConverter() {
  if (converter != nullptr) icu.close(converter);
}

}  // namespace Quarnel
