# Fails unless each ELF file in FILES (separated by "|") is hardened as an
# optimised build makes it: read-only relocations after loading (GNU_RELRO)
# with every symbol bound at load (BIND_NOW) and the stack protector
# (__stack_chk_fail); and unless each file named in FORTIFIED (file names,
# separated by "|") calls the C library's checked functions (__*_chk). The
# plug-in module is not among those: it makes no C library call whose buffer
# size the compiler knows, so checking leaves no mark in it, while the
# logging library and subhost, built with the same flags, show the checks.
# Variables: READELF, FILES, FORTIFIED.
# Given SOURCE_DIR, it first configures this source tree as a Release build
# without tests in WORK_DIR (GENERATOR, C_COMPILER, CXX_COMPILER, LAUNCHER
# as the calling build has them) and builds the module, the logging library
# and subhost, whose file names MODULE_FILE, LOGGING_FILE and PROGRAM_FILE
# give; the last two are then FORTIFIED.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/run_command.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/hardening_marks.cmake")

if(SOURCE_DIR)
  file(REMOVE_RECURSE "${WORK_DIR}")
  run(${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${WORK_DIR}" -G "${GENERATOR}" -DCMAKE_BUILD_TYPE=Release
      -DSUB_BUILD_TESTS=OFF "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
      "-DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER}" "-DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}")
  run(${CMAKE_COMMAND} --build "${WORK_DIR}" --parallel 2 --target subcontainer Kelvo_Logging subhost)
  set(FILES "${WORK_DIR}/${MODULE_FILE}|${WORK_DIR}/${LOGGING_FILE}|${WORK_DIR}/${PROGRAM_FILE}")
  set(FORTIFIED "${LOGGING_FILE}|${PROGRAM_FILE}")
endif()

string(REPLACE "|" ";" FILES "${FILES}")
string(REPLACE "|" ";" FORTIFIED "${FORTIFIED}")
set(missing "")
foreach(file IN LISTS FILES)
  get_filename_component(name "${file}" NAME)
  set(found "")
  run(${READELF} --wide --program-headers "${file}")
  expect_mark("${output}" "GNU_RELRO" GNU_RELRO "no GNU_RELRO segment")
  run(${READELF} --wide --dynamic "${file}")
  expect_mark("${output}" "\\(FLAGS\\)[^\n]*BIND_NOW" BIND_NOW "no BIND_NOW flag")
  run(${READELF} --wide --dyn-syms "${file}")
  expect_mark("${output}" " UND __stack_chk_fail" __stack_chk_fail "no stack protector (__stack_chk_fail)")
  string(REGEX MATCHALL " UND __[a-z0-9_]+_chk[@ \n]" checked "${output}")
  list(TRANSFORM checked REPLACE "^ UND (.*).$" "\\1")
  list(REMOVE_DUPLICATES checked)
  list(APPEND found ${checked})
  if(name IN_LIST FORTIFIED AND NOT checked)
    list(APPEND missing "${name}: no checked C library call (__*_chk)")
  endif()
  report_marks()
endforeach()
fail_unless_hardened()
