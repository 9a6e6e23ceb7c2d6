# Fails unless the dynamic symbol table of MODULE defines EXPORTS (names in
# the order nm lists them, separated by "|"; by default _getPlugin) and
# nothing else.
if(NOT DEFINED EXPORTS)
  set(EXPORTS "_getPlugin")
endif()
string(REPLACE "|" ";" EXPORTS "${EXPORTS}")
execute_process(COMMAND ${NM} -D --defined-only ${MODULE}
  OUTPUT_VARIABLE symbols ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${MODULE}: ${errors}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(exported "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
  list(APPEND exported "${name}")
endforeach()
if(NOT exported STREQUAL EXPORTS)
  message(FATAL_ERROR "${MODULE} must export only ${EXPORTS}; it exports: ${exported}")
endif()
