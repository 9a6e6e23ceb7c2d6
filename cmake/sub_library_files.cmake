# The file names of the libraries loaded at run time by name, chosen here and
# nowhere else: the plug-in module (loaded by a host), the logging library
# (bound by the plug-in and by subhost) and ICU (bound by the plug-in, which
# never links it), with the version suffix of ICU's entry points. The code
# receives them through the interface target sub_library_files, as the
# definitions SUB_MODULE_FILE, SUB_LOGGING_FILE, SUB_LOGGING_PLAIN_FILE,
# SUB_ICU_UC_FILE, SUB_ICU_I18N_FILE and SUB_ICU_SUFFIX.

# Windows names its libraries without "lib"; the targets built here take this
# prefix and their platform's usual suffix.
if(WIN32)
  set(SUB_LIBRARY_PREFIX "")
else()
  set(SUB_LIBRARY_PREFIX "lib")
endif()
set(SUB_MODULE_FILE "${SUB_LIBRARY_PREFIX}subcontainer${CMAKE_SHARED_MODULE_SUFFIX}")

# The logging library's version. Its major number, the SOVERSION, is the
# version of its four entry points and changes only when one of them does.
# Outside Windows the library is bound by the file that carries that number
# (libKelvo_Logging.so.1, its SONAME), the one a distribution's run-time
# package holds; when that file is missing, by the plain name, under which a
# host may ship a logging library of its own. A DLL's name has no version.
set(SUB_LOGGING_VERSION 1.0.0)
string(REGEX MATCH "^[0-9]+" SUB_LOGGING_SOVERSION "${SUB_LOGGING_VERSION}")
set(SUB_LOGGING_PLAIN_FILE "${SUB_LIBRARY_PREFIX}Kelvo_Logging${CMAKE_SHARED_LIBRARY_SUFFIX}")
if(WIN32)
  set(SUB_LOGGING_FILE "${SUB_LOGGING_PLAIN_FILE}")
  set(SUB_LOGGING_PLAIN_FILE "")
elseif(APPLE)
  set(SUB_LOGGING_FILE "libKelvo_Logging.${SUB_LOGGING_SOVERSION}.dylib")
else()
  set(SUB_LOGGING_FILE "${SUB_LOGGING_PLAIN_FILE}.${SUB_LOGGING_SOVERSION}")
endif()

if(WIN32)
  set(SUB_ICU_UC_FILE "pellum_icuuc40.dll")
  set(SUB_ICU_I18N_FILE "pellum_icuin40.dll")
  set(SUB_ICU_SUFFIX "_4_0")
else()
  find_package(ICU 50 REQUIRED COMPONENTS uc i18n)
  string(REGEX MATCH "^[0-9]+" _sub_icu_major "${ICU_VERSION}")
  if(APPLE)
    set(SUB_ICU_UC_FILE "libicuuc.${_sub_icu_major}.dylib")
    set(SUB_ICU_I18N_FILE "libicui18n.${_sub_icu_major}.dylib")
  else()
    set(SUB_ICU_UC_FILE "libicuuc.so.${_sub_icu_major}")
    set(SUB_ICU_I18N_FILE "libicui18n.so.${_sub_icu_major}")
  endif()
  set(SUB_ICU_SUFFIX "_${_sub_icu_major}")
endif()
message(STATUS "ICU bound at run time: ${SUB_ICU_UC_FILE}, ${SUB_ICU_I18N_FILE}, suffix ${SUB_ICU_SUFFIX}")

add_library(sub_library_files INTERFACE)
target_compile_definitions(sub_library_files INTERFACE
  SUB_MODULE_FILE="${SUB_MODULE_FILE}"
  SUB_LOGGING_FILE="${SUB_LOGGING_FILE}"
  SUB_LOGGING_PLAIN_FILE="${SUB_LOGGING_PLAIN_FILE}"
  SUB_ICU_UC_FILE="${SUB_ICU_UC_FILE}"
  SUB_ICU_I18N_FILE="${SUB_ICU_I18N_FILE}"
  SUB_ICU_SUFFIX="${SUB_ICU_SUFFIX}")
