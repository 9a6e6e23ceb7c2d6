# Installs the build tree into PREFIX, checks that the module, the logging
# library, subhost, the headers and the package are there and that the
# installed subhost finds the module and the logging library (it refuses
# REFUSED_FILE through the module), then configures, builds and runs the tiny
# host project against the installed package: it links the logging library
# through subcontainer::logging and reads every chunk of the example through
# the module that subcontainer::module names, disposing of each. A header
# that is not installed stays out of its reach.
# Variables: BUILD_DIR, PREFIX, WORK_DIR, HOST_PROJECT, GENERATOR, CXX_COMPILER,
# REFUSED_FILE, EXAMPLE_URL (examples/basic.sub, three entries), and the installed files relative to PREFIX: MODULE_FILE,
# LOGGING_FILE (the file the module binds), PROGRAM_FILE, HEADER_FILE,
# PACKAGE_FILE; EXECUTABLE_SUFFIX. An ELF build adds READELF, the logging
# library's file that carries its whole version (LOGGING_REAL_FILE) and its
# plain name (LOGGING_LINK_FILE). A cross build adds its TOOLCHAIN_FILE and
# the EMULATOR that runs its programs ("|" between its words); a sanitizer
# build its HOST_FLAGS.
include("${CMAKE_CURRENT_LIST_DIR}/run_command.cmake")

string(REPLACE "|" ";" emulator "${EMULATOR}")
file(REMOVE_RECURSE "${PREFIX}" "${WORK_DIR}")
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}")
foreach(file IN ITEMS "${MODULE_FILE}" "${LOGGING_FILE}" "${PROGRAM_FILE}" "${HEADER_FILE}" "${PACKAGE_FILE}")
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${PREFIX}/${file}")
  endif()
endforeach()

# On ELF the logging library is a versioned file whose SONAME (the file the
# module binds, in a distribution's run-time package) and plain name (the
# link a program is built with) are links to it.
if(READELF)
  set(real "${PREFIX}/${LOGGING_REAL_FILE}")
  if(NOT real MATCHES "\\.so\\.[0-9]+\\.[0-9]+\\.[0-9]+$" OR NOT EXISTS "${real}" OR IS_SYMLINK "${real}")
    message(FATAL_ERROR "the logging library is not installed as a versioned file: ${real}")
  endif()
  foreach(link IN ITEMS "${LOGGING_FILE}|\\.so\\.[0-9]+$" "${LOGGING_LINK_FILE}|\\.so$")
    string(REPLACE "|" ";" link "${link}")
    list(GET link 0 name)
    list(GET link 1 pattern)
    file(REAL_PATH "${PREFIX}/${name}" target)
    if(NOT name MATCHES "${pattern}" OR NOT IS_SYMLINK "${PREFIX}/${name}" OR NOT target STREQUAL real)
      message(FATAL_ERROR "${PREFIX}/${name} is not a link to ${real}")
    endif()
  endforeach()
  run(${READELF} --dynamic "${real}")
  get_filename_component(soname "${LOGGING_FILE}" NAME)
  if(NOT output MATCHES "Library soname: \\[${soname}\\]")
    message(FATAL_ERROR "the logging library's SONAME is not ${soname}:\n${output}")
  endif()
endif()

execute_process(COMMAND ${emulator} "${PREFIX}/${PROGRAM_FILE}" --log dump "${REFUSED_FILE}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 1 OR NOT err MATCHES "^subhost: [^\n]*: no SUB time line in its first kilobyte\n$")
  message(FATAL_ERROR "the installed subhost does not reach its module (${status}): ${err}")
endif()

if(TOOLCHAIN_FILE)
  # The toolchain looks for packages below the target's root only: name the folder.
  get_filename_component(package_dir "${PREFIX}/${PACKAGE_FILE}" DIRECTORY)
  set(find "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}" "-Dsubcontainer_DIR=${package_dir}")
else()
  set(find "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_PREFIX_PATH=${PREFIX}")
endif()
if(HOST_FLAGS)
  list(APPEND find "-DCMAKE_CXX_FLAGS=${HOST_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${HOST_FLAGS}")
endif()
run(${CMAKE_COMMAND} -S "${HOST_PROJECT}" -B "${WORK_DIR}" -G "${GENERATOR}" ${find})
run(${CMAKE_COMMAND} --build "${WORK_DIR}")
file(REAL_PATH "${PREFIX}/${MODULE_FILE}" module)
file(REAL_PATH "${PREFIX}" prefix)
set(logging "${prefix}/${LOGGING_FILE}")  # the link the module binds, not the file it leads to
file(READ "${WORK_DIR}/package_files.txt" files)
if(NOT files STREQUAL "${module}\n${module}\n${logging}\n")
  message(FATAL_ERROR "the package names other files than the installed module (twice) and logging library:\n${files}")
endif()
# The installed module by its exact path, as a pattern.
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" module_pattern "${module}")
expect_example_read("${WORK_DIR}/tiny_host${EXECUTABLE_SUFFIX}" "${module_pattern}" "${EXAMPLE_URL}" ${emulator})
expect_hidden_headers("${WORK_DIR}")
