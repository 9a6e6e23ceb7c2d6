# Checks that the tests cannot be configured without subhost. Then configures
# the host project that adds this source tree with add_subdirectory, without
# subhost and with CLI11 and nlohmann-json out of reach (so nothing may look
# for them), builds its host program and the module, and runs the host: it
# reads every chunk of the example through the module that
# subcontainer::module names. Then checks that a header that is not installed
# stays out of the host's reach, that none of subcontainer's tests joined the
# host's test suite and that the module and the logging library are built
# under the names the code loads them by.
# Variables: SOURCE_DIR, HOST_PROJECT, WORK_DIR, GENERATOR, C_COMPILER,
# CXX_COMPILER, LAUNCHER, BUILD_TYPE, WARNINGS_AS_ERRORS, CTEST,
# EXECUTABLE_SUFFIX, EXAMPLE_URL (examples/basic.sub, three entries),
# MODULE_FILE, LOGGING_FILE; a cross build adds its TOOLCHAIN_FILE and the
# EMULATOR that runs its programs ("|" between its words).
include("${CMAKE_CURRENT_LIST_DIR}/run_command.cmake")

string(REPLACE "|" ";" emulator "${EMULATOR}")
file(REMOVE_RECURSE "${WORK_DIR}")
if(TOOLCHAIN_FILE)
  set(compilers "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}")
else()
  set(compilers "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}")
endif()
set(configure ${CMAKE_COMMAND} -S "${HOST_PROJECT}" -G "${GENERATOR}" ${compilers}
    "-DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER}" "-DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}"
    "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}" "-DSUB_WARNINGS_AS_ERRORS=${WARNINGS_AS_ERRORS}"
    "-DSUBCONTAINER_SOURCE_DIR=${SOURCE_DIR}" -DSUB_BUILD_SUBHOST=OFF
    -DCMAKE_DISABLE_FIND_PACKAGE_CLI11=ON -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON)

# The tests need subhost: asking for them without it is a configure error.
execute_process(COMMAND ${configure} -B "${WORK_DIR}-tests" -DSUB_BUILD_TESTS=ON
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
file(REMOVE_RECURSE "${WORK_DIR}-tests")
if(status EQUAL 0 OR NOT err MATCHES "SUB_BUILD_TESTS=ON needs SUB_BUILD_SUBHOST=ON")
  message(FATAL_ERROR "the tests were configured without subhost (${status}):\n${out}\n${err}")
endif()

run(${configure} -B "${WORK_DIR}")
run(${CMAKE_COMMAND} --build "${WORK_DIR}" --parallel 2 --target embedding_host)

expect_example_read("${WORK_DIR}/embedding_host${EXECUTABLE_SUFFIX}" "[^\n]*/${MODULE_FILE}" "${EXAMPLE_URL}" ${emulator})
expect_hidden_headers("${WORK_DIR}")

run(${CTEST} --test-dir "${WORK_DIR}" -N)
if(NOT output MATCHES "Total Tests: 0\n")
  message(FATAL_ERROR "subcontainer added tests to the host project's suite:\n${output}")
endif()

file(READ "${WORK_DIR}/library_files.txt" files)
if(NOT files STREQUAL "${MODULE_FILE}\n${LOGGING_FILE}\n")
  message(FATAL_ERROR "the libraries are built as\n${files}but loaded by the names\n${MODULE_FILE}\n${LOGGING_FILE}\n")
endif()
