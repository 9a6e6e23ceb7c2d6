# Shared compiler flags and the one-line helpers for tests, benchmarks and fuzzers.

add_library(sub_flags INTERFACE)
# Every target of the project's own sees the installed headers as a host
# does, as <subcontainer/plugin/plugin.h>; its own sources below src/ it
# includes by their paths there ("demux/overlay_stream.h").
target_include_directories(sub_flags INTERFACE ${PROJECT_SOURCE_DIR}/include)
if(MSVC)
  target_compile_options(sub_flags INTERFACE /W4 $<$<BOOL:${SUB_WARNINGS_AS_ERRORS}>:/WX>)
else()
  target_compile_options(sub_flags INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Wformat=2
    $<$<BOOL:${SUB_WARNINGS_AS_ERRORS}>:-Werror>)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports overlapping copies inside std::string at -O3 that
    # cannot happen (a known false positive of its -Wrestrict).
    target_compile_options(sub_flags INTERFACE -Wno-restrict)
  endif()
  if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A host built with the platform's compiler keeps the stack only 4-byte
    # aligned at a call: every function assumes no more on entry and realigns
    # where it keeps wider values on the stack.
    target_compile_options(sub_flags INTERFACE -mincoming-stack-boundary=2)
  endif()
endif()

# Optimised builds (Release, RelWithDebInfo) are hardened, whoever configures
# them: the stack protector on every function that keeps an array or takes a
# local's address; on ELF, C library calls checked where the compiler knows
# the buffer's size (_FORTIFY_SOURCE) and the relocations made read-only once
# every symbol is bound at load. The sanitizer builds leave the checked calls
# out, since their interceptors check those calls themselves. On Windows the
# guard and its failure handler are the project's own (platform/win32), so
# that no run-time library is added to what the programs import.
add_library(sub_hardening INTERFACE)
set(_sub_optimised "$<CONFIG:Release,RelWithDebInfo>")
if(NOT MSVC)
  target_compile_options(sub_hardening INTERFACE $<${_sub_optimised}:-fstack-protector-strong>)
endif()
if(NOT WIN32 AND NOT APPLE)
  if(NOT SUB_SANITIZE)
    # Undefined first: a compiler that defines its own level would warn.
    target_compile_options(sub_hardening INTERFACE
      $<${_sub_optimised}:-U_FORTIFY_SOURCE> $<${_sub_optimised}:-D_FORTIFY_SOURCE=2>)
  endif()
  target_link_options(sub_hardening INTERFACE $<${_sub_optimised}:LINKER:-z,relro,-z,now>)
elseif(WIN32 AND NOT MSVC)
  target_link_libraries(sub_hardening INTERFACE $<${_sub_optimised}:sub_stack_guard>)
endif()
target_link_libraries(sub_flags INTERFACE sub_hardening)

# The sanitizers named by SUB_SANITIZE, for the project's own targets only
# (sub_flags carries them): a project that adds this one as a subdirectory,
# and GoogleTest built from its sources, keep their own flags. A host's code
# calls the boundary classes without their type information, which stays
# inside the module; a target holding such code sets its property
# SUB_NO_VPTR_CHECK, which turns the undefined-behaviour sanitizer's vptr
# check off for it alone.
add_library(sub_sanitizers INTERFACE)
if(SUB_SANITIZE)
  list(JOIN SUB_SANITIZE "," _sub_sanitizers)
  target_compile_options(sub_sanitizers INTERFACE
    -fsanitize=${_sub_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  if("undefined" IN_LIST SUB_SANITIZE)
    # After -fsanitize, which would otherwise turn the check back on.
    target_compile_options(sub_sanitizers INTERFACE $<$<BOOL:$<TARGET_PROPERTY:SUB_NO_VPTR_CHECK>>:-fno-sanitize=vptr>)
  endif()
  target_link_options(sub_sanitizers INTERFACE -fsanitize=${_sub_sanitizers})
endif()
target_link_libraries(sub_flags INTERFACE sub_sanitizers)

# Directory of the recording logging library that unit tests load in place of
# the real one (it carries the same file name).
set(SUB_RECORDING_LOG_DIR "${PROJECT_BINARY_DIR}/tests/recording_log")

# The platform's mark of a function a library exports. The module's entry
# carries it as SUB_EXPORT; the libraries built for tests mark what they
# export with SUB_TEST_EXPORT.
if(WIN32)
  set(SUB_EXPORT_ATTRIBUTE "__declspec(dllexport)")
else()
  set(SUB_EXPORT_ATTRIBUTE "__attribute__((visibility(\"default\")))")
endif()
add_library(sub_test_export INTERFACE)
target_compile_definitions(sub_test_export INTERFACE "SUB_TEST_EXPORT=${SUB_EXPORT_ATTRIBUTE}")

# SUB_TARGET_PATH_PREFIX, set by the toolchain file of a build whose programs
# run under an emulator that shows this machine's files as a drive, goes in
# front of every path handed to the test programs.

# sub_add_test(name SOURCES a.cc b.cc [LIBS x y] [LABELS l ...] [NO_SUBCORE])
# A GoogleTest program linked with subcore, registered with CTest one entry per
# test, each carrying LABELS. NO_SUBCORE leaves subcore out: tests of the
# reference host, which reaches the plug-in only through the loaded module
# and, like any host, calls the boundary classes without their type
# information (SUB_NO_VPTR_CHECK).
function(sub_add_test name)
  cmake_parse_arguments(ARG "NO_SUBCORE" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_NO_SUBCORE)
    set_target_properties(${name} PROPERTIES SUB_NO_VPTR_CHECK ON)
  else()
    target_link_libraries(${name} PRIVATE subcore)
  endif()
  target_link_libraries(${name} PRIVATE sub_flags GTest::gtest GTest::gtest_main GTest::gmock ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  # The corpus folder (corpus.h), unless SUB_CORPUS_DIR is set when the test runs.
  set(corpus "")
  if(SUB_CORPUS_DIR)
    set(corpus "${SUB_TARGET_PATH_PREFIX}${SUB_CORPUS_DIR}")
  endif()
  target_compile_definitions(${name} PRIVATE "SUB_CORPUS_FOLDER=\"${corpus}\"")
  # What the tests expect of each corpus file (corpus.h).
  target_compile_definitions(${name} PRIVATE
    "SUB_CORPUS_MANIFEST=\"${SUB_TARGET_PATH_PREFIX}${PROJECT_SOURCE_DIR}/tests/support/corpus_manifest.txt\"")
  if(WIN32)
    # Beside the recording logging library and the ICU stand-in, which the
    # loader then finds first.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${SUB_RECORDING_LOG_DIR}")
    add_dependencies(${name} icu_stand_in)
  else()
    set_target_properties(${name} PROPERTIES BUILD_RPATH "${SUB_RECORDING_LOG_DIR}")
  endif()
  set(environment "SUB_SOURCE_DIR=${SUB_TARGET_PATH_PREFIX}${PROJECT_SOURCE_DIR}"
                  "SUB_BINARY_DIR=${SUB_TARGET_PATH_PREFIX}${PROJECT_BINARY_DIR}")
  if(CMAKE_CROSSCOMPILING)
    # One process per program: each start under an emulator is costly.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" LABELS "${ARG_LABELS}")
  else()
    set(labels "")
    if(ARG_LABELS)
      set(labels LABELS "${ARG_LABELS}")
    endif()
    string(REPLACE ";" "\;" escaped "${environment}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${labels} ENVIRONMENT "${escaped}")
  endif()
endfunction()

# sub_add_benchmark(name SOURCES a.cc [LIBS x])
# A Google Benchmark program linked with subcore. It sees bench/ and the
# tests' host fakes, finds the real logging library beside the module (off
# unless KELVO_LOG is set), and generates its input files into
# SUB_BENCH_DATA_DIR with bench/sub_generator.h.
function(sub_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE sub_flags subcore benchmark::benchmark ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE SUB_BENCH_DATA_DIR="${SUB_BENCH_DATA_DIR}"
                                             SUB_MODULE_PATH="$<TARGET_FILE:subcontainer>")
  set_target_properties(${name} PROPERTIES BUILD_RPATH "${PROJECT_BINARY_DIR}")
  add_dependencies(${name} subcontainer Kelvo_Logging)
endfunction()

# sub_add_fuzzer(name SOURCES a.cc [LIBS x] [NO_SUBCORE])
# With SUB_BUILD_FUZZERS the program is a libFuzzer target; its replay twin
# name_replay, built in every configuration, links a small main that runs
# files through the same entry. NO_SUBCORE leaves subcore out: a target that
# reaches the plug-in only through the loaded module, as a host does (and so
# calls the boundary classes without their type information).
function(sub_add_fuzzer name)
  cmake_parse_arguments(ARG "NO_SUBCORE" "" "SOURCES;LIBS" ${ARGN})
  set(programs ${name}_replay)
  if(SUB_BUILD_FUZZERS)
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    list(APPEND programs ${name})
  endif()
  add_executable(${name}_replay ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cc)
  foreach(program IN LISTS programs)
    target_link_libraries(${program} PRIVATE sub_flags ${ARG_LIBS})
    if(ARG_NO_SUBCORE)
      set_target_properties(${program} PROPERTIES SUB_NO_VPTR_CHECK ON)
    else()
      target_link_libraries(${program} PRIVATE subcore)
    endif()
  endforeach()
endfunction()
