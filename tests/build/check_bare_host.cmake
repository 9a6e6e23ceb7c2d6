# Builds bare_host.cc, a host written from every installed header, with each
# compiler in COMPILERS ("|" between them) and without exceptions or run-time
# type information, then runs it over EXAMPLE_URL (examples/basic.sub)
# through MODULE and checks what it read.
#   cmake -DCOMPILERS=g++|clang++ -DSOURCE=bare_host.cc -DINCLUDE_DIR=include -DWORK_DIR=...
#         -DMODULE=libsubcontainer.so -DEXAMPLE_URL=file:///.../basic.sub -P check_bare_host.cmake
include("${CMAKE_CURRENT_LIST_DIR}/run_command.cmake")

file(MAKE_DIRECTORY "${WORK_DIR}")
string(REPLACE "|" ";" compilers "${COMPILERS}")
set(expected "3 chunks, first at 1000 ms: <font face=\"Arial\" size=\"-1\" color=\"#FFFFFF\"><b>Good morning!\nLovely day, isn't it?</b></font>\n")
foreach(compiler IN LISTS compilers)
  get_filename_component(name "${compiler}" NAME)
  set(program "${WORK_DIR}/bare_host_${name}")
  run(${compiler} -std=c++17 -fno-exceptions -fno-rtti -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Werror
      "-I${INCLUDE_DIR}" "${SOURCE}" -o "${program}" -ldl)
  run("${program}" "${MODULE}" "${EXAMPLE_URL}")
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "the host built by ${name} read otherwise:\n${output}")
  endif()
  message(STATUS "${name}: ${output}")
endforeach()
