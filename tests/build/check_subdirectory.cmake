# Configures the host project that adds this source tree with
# add_subdirectory and builds its host program, then checks that none of
# subcontainer's tests joined the host's test suite and that the module and
# the logging library are built under the names the code loads them by.
# Variables: SOURCE_DIR, HOST_PROJECT, WORK_DIR, GENERATOR, C_COMPILER,
# CXX_COMPILER, CTEST, MODULE_FILE, LOGGING_FILE; a cross build adds its
# TOOLCHAIN_FILE.
include("${CMAKE_CURRENT_LIST_DIR}/run_command.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
if(TOOLCHAIN_FILE)
  set(compilers "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}")
else()
  set(compilers "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}")
endif()
run(${CMAKE_COMMAND} -S "${HOST_PROJECT}" -B "${WORK_DIR}" -G "${GENERATOR}" ${compilers}
    "-DSUBCONTAINER_SOURCE_DIR=${SOURCE_DIR}")
run(${CMAKE_COMMAND} --build "${WORK_DIR}" --target embedding_host)

run(${CTEST} --test-dir "${WORK_DIR}" -N)
if(NOT output MATCHES "Total Tests: 0\n")
  message(FATAL_ERROR "subcontainer added tests to the host project's suite:\n${output}")
endif()

file(READ "${WORK_DIR}/library_files.txt" files)
if(NOT files STREQUAL "${MODULE_FILE}\n${LOGGING_FILE}\n")
  message(FATAL_ERROR "the libraries are built as\n${files}but loaded by the names\n${MODULE_FILE}\n${LOGGING_FILE}\n")
endif()
