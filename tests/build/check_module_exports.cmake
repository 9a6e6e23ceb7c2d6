# Fails unless the dynamic symbol table of MODULE defines EXPORTS (names in
# the order nm lists them, separated by "|"; by default _getPlugin) and
# nothing else.
if(NOT DEFINED EXPORTS)
  set(EXPORTS "_getPlugin")
endif()
string(REPLACE "|" ";" EXPORTS "${EXPORTS}")
include("${CMAKE_CURRENT_LIST_DIR}/run_command.cmake")
run(${NM} -D --defined-only ${MODULE})
string(REGEX MATCHALL "[^\n]+" lines "${output}")
set(exported "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
  list(APPEND exported "${name}")
endforeach()
if(NOT exported STREQUAL EXPORTS)
  message(FATAL_ERROR "${MODULE} must export only ${EXPORTS}; it exports: ${exported}")
endif()
